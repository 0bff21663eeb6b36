#include "vlt/ToleranceSetWidget.h"

#include <QLineEdit>

namespace {

// A field that shows a value its mask cannot hold ("00.00": no sign, two integer digits) carries
// the value's text here until the user edits it; it is then not read back, so that 1000.0 does not
// come back as the 10.00 the mask made of it.
constexpr char UnfitValue[] = "unfitValue";

bool fitsMask(float value, int decimals)
{
    const double shown = QString::number(value, 'f', decimals).toDouble();
    return shown >= 0.0 && shown < 100.0;
}

void markUnfit(QLineEdit* field, const QString& value)
{
    field->setProperty(UnfitValue, value);
    field->setStyleSheet(value.isEmpty() ? QString() : QStringLiteral("color: red;"));
    field->setToolTip(value.isEmpty() ? QString()
                                      : ToleranceSetWidget::tr("The stored value %1 does not fit this field; "
                                                               "it is kept unless you type a new one.").arg(value));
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
        field->setInputMask(QStringLiteral("00.00"));
        field->setAlignment(Qt::AlignCenter);
        connect(field, &QLineEdit::textChanged, this, &ToleranceSetWidget::unsavedChanges);
        connect(field, &QLineEdit::textEdited, field, [field] { markUnfit(field, QString()); });
    }
}

void ToleranceSetWidget::showValues(const ToleranceSettings& settings, const QList<Binding>& bindings, int decimals)
{
    for (const Binding& binding : bindings) {
        const float value = settings.*binding.threshold;
        const QString text = QString::number(value, 'f', decimals);
        // The mask's two integer places: a one-digit value takes the second ("4.00" would fill the
        // first and show "4 .00").
        binding.field->setText(text.rightJustified(decimals + 3, QLatin1Char(' ')));
        markUnfit(binding.field, fitsMask(value, decimals) ? QString() : text);
    }
}

void ToleranceSetWidget::readValues(ToleranceSettings& settings, const QList<Binding>& bindings)
{
    for (const Binding& binding : bindings) {
        if (!binding.field->property(UnfitValue).toString().isEmpty())
            continue;
        // Text that is no number, an empty field among them, reads as 0.
        settings.*binding.threshold = binding.field->text().remove(QLatin1Char(' ')).toFloat();
    }
}
