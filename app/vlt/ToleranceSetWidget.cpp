#include "vlt/ToleranceSetWidget.h"

#include "foundation/TypedNumber.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace {

// The text of the label that names `field`, as a screen reader says it.
QString fieldName(const QLineEdit* field)
{
    for (const QLabel* label : field->window()->findChildren<QLabel*>())
        if (label->buddy() == field)
            return label->text().remove(QLatin1Char('&'));
    return field->accessibleName();
}

} // namespace

ToleranceSetWidget::ToleranceSetWidget(QWidget* parent)
    : QWidget(parent)
{
    // A page of the editors' stack that is not shown claims no space.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void ToleranceSetWidget::valueChanged()
{
    emit unsavedChanges();
}

void ToleranceSetWidget::setUpFields(const QList<Binding>& bindings)
{
    for (const Binding& binding : bindings) {
        QLineEdit* field = binding.field;
        // No mask: a mask of digits and a "." made "3,5" typed in German into 35.
        field->setInputMask(QString());
        field->setAlignment(Qt::AlignCenter);
        // Room for a value of four digits before the decimals, the 1000 of a threshold left unset.
        const int fits = field->fontMetrics().horizontalAdvance(QStringLiteral("0000,00")) + 12;
        if (field->minimumWidth() < fits)
            field->setFixedWidth(fits);
        connect(field, &QLineEdit::textChanged, this, &ToleranceSetWidget::unsavedChanges);
    }
}

void ToleranceSetWidget::showValues(const ToleranceSettings& settings, const QList<Binding>& bindings, int decimals)
{
    // No group separators: "1000,00", never "1.000,00", which reads back as no number.
    const QLocale locale = numberLocale();
    for (const Binding& binding : bindings)
        binding.field->setText(locale.toString(double(settings.*binding.threshold), 'f', decimals));
}

bool ToleranceSetWidget::readValues(ToleranceSettings& settings, const QList<Binding>& bindings, QString& refusal)
{
    ToleranceSettings read = settings;
    for (const Binding& binding : bindings) {
        const QString typed = binding.field->text();
        const std::optional<double> value = typedNumber(typed);
        // The label that names the field tells the user which one to mend.
        const QString name = fieldName(binding.field);
        if (!value || !std::isfinite(*value)) {
            refusal = name.isEmpty() ? notANumberText(typed) : name + QLatin1Char(' ') + notANumberText(typed);
            return false;
        }
        if (*value < 0.0) {
            refusal = tr("A tolerance cannot be negative: %1 %2").arg(name, typed);
            return false;
        }
        read.*binding.threshold = static_cast<float>(*value);
    }
    settings = read;
    return true;
}
