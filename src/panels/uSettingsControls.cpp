#include "uSettingsControls.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <optional>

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

namespace {

// A level as typed: whether its characters can make one (a sign, digits, one decimal
// separator, digits), how many decimals it has, and its value once it holds a digit. A level
// needs no group separator, so a typed point can only be meant as the decimal one.
struct TTypedLevel {
    bool shape = false;
    qsizetype decimals = 0;
    std::optional<double> value;
};

TTypedLevel ReadTyped(const QString& text, const QLocale& locale) {
    const QString dp = locale.decimalPoint();
    const QChar sep = dp.size() == 1 ? dp.at(0) : QLatin1Char('.');
    QString s = text.trimmed();
    s.replace(QLatin1Char('.'), sep);
    const QRegularExpression shape(QStringLiteral("^[+-]?([0-9]*)(?:%1([0-9]*))?$")
                                       .arg(QRegularExpression::escape(QString(sep))));
    const QRegularExpressionMatch m = shape.match(s);
    TTypedLevel level;
    if (!m.hasMatch())
        return level;
    level.shape = true;
    level.decimals = m.capturedLength(2);
    if (m.capturedLength(1) + m.capturedLength(2) == 0)
        return level; // a sign or a separator alone
    bool ok = false;
    const double v = s.replace(sep, QLatin1Char('.')).toDouble(&ok);
    if (ok)
        level.value = v;
    return level;
}

} // namespace

QValidator::State TSettingsSpinBox::validate(QString& text, int& pos) const {
    Q_UNUSED(pos); // the separator takes the point's place
    const QString dp = locale().decimalPoint();
    if (dp.size() == 1)
        text.replace(QLatin1Char('.'), dp.at(0));
    const TTypedLevel level = ReadTyped(text, locale());
    if (!level.shape || level.decimals > decimals())
        return QValidator::Invalid;
    // A number being typed; also one outside the range, which fixup clamps when the box is
    // left (the box would otherwise fall back to its previous value).
    if (!level.value || *level.value < minimum() || *level.value > maximum())
        return QValidator::Intermediate;
    return QValidator::Acceptable;
}

void TSettingsSpinBox::fixup(QString& text) const {
    if (const std::optional<double> v = ReadTyped(text, locale()).value)
        text = textFromValue(std::clamp(*v, minimum(), maximum()));
}

double TSettingsSpinBox::valueFromText(const QString& text) const {
    const double factor = std::pow(10.0, decimals());
    const double v =
        std::clamp(ReadTyped(text, locale()).value.value_or(value()), minimum(), maximum());
    return std::round(v * factor) / factor;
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
