#include "uComboText.h"

#include <QComboBox>

QString ComboText(const QComboBox* AComboBox) {
    if (!AComboBox || AComboBox->currentIndex() < 0)
        return QString();
    return AComboBox->currentText();
}

void SetComboText(QComboBox* AComboBox, const QString& AText) {
    if (!AComboBox)
        return;
    AComboBox->setCurrentIndex(-1);
    // findText would compare without regard to case for some models; compare ourselves.
    for (int i = 0; i < AComboBox->count(); ++i) {
        if (AComboBox->itemText(i) == AText) {
            AComboBox->setCurrentIndex(i);
            return;
        }
    }
}
