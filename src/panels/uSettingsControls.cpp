#include "uSettingsControls.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSet>

namespace {

constexpr int kColorRole = Qt::UserRole;

QIcon Swatch(TAlphaColor color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(ToQColor(color));
    return QIcon(pixmap);
}

} // namespace

TSettingsSpinBox::TSettingsSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {
    setDecimals(2);
    setRange(40, 140);
    setSingleStep(1);
}

QString TSettingsSpinBox::textFromValue(double value) const {
    QLocale l = locale();
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', QLocale::FloatingPointShortest);
}

TColorComboBox::TColorComboBox(QWidget* parent) : QComboBox(parent) {
    setMaxVisibleItems(16);
    // One entry per colour value: of two names for one colour (aqua, cyan) the first stays.
    QSet<TAlphaColor> seen;
    for (const QString& name : QColor::colorNames()) {
        const TAlphaColor color = FromQColor(QColor(name));
        if (seen.contains(color))
            continue;
        seen.insert(color);
        AddColor(name.left(1).toUpper() + name.mid(1), color);
    }
    setCurrentIndex(-1);
    connect(this, &QComboBox::currentIndexChanged, this, &TColorComboBox::ColorChanged);
}

TAlphaColor TColorComboBox::Color() const {
    const int i = currentIndex();
    return i < 0 ? 0 : itemData(i, kColorRole).value<TAlphaColor>();
}

void TColorComboBox::SetColor(TAlphaColor color) {
    int index = -1;
    for (int i = 0; i < count(); ++i) {
        if (itemData(i, kColorRole).value<TAlphaColor>() == color) {
            index = i;
            break;
        }
    }
    if (index < 0)
        index =
            AddColor(QStringLiteral("#%1").arg(color, 8, 16, QLatin1Char('0')).toUpper(), color);
    setCurrentIndex(index);
}

int TColorComboBox::AddColor(const QString& name, TAlphaColor color) {
    addItem(Swatch(color), name, QVariant::fromValue(color));
    return count() - 1;
}
