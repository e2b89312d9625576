#pragma once

#include "Canvas.h"

#include <QComboBox>
#include <QDoubleSpinBox>

// The two kinds of control of the settings dialog that Qt has no ready form of.

// A level in dB: 40 to 140, whole steps, shown in the user's number format without needless
// decimals ("60", "85,5"). A value outside the range, stored or typed, is taken clamped to it;
// a typed point counts as the decimal separator (the number pad's key).
class TSettingsSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TSettingsSpinBox(QWidget* parent = nullptr);
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
};

// A colour chooser: the named colours, each with a swatch. A colour that is not among them gets
// an entry of its own ("#AARRGGBB"), so no stored colour is changed by showing it.
class TColorComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorComboBox(QWidget* parent = nullptr);

    // The selected colour; 0 while nothing is selected.
    TAlphaColor Color() const;
    // Selects color, adding an entry for it when it has none. Raises ColorChanged when the
    // selection changes.
    void SetColor(TAlphaColor color);

signals:
    void ColorChanged();

private:
    int AddColor(const QString& name, TAlphaColor color);
};
