// A spin box for a decimal number that shows its value in the desktop's number format and takes
// what the user types in that format or in the C form. A key that cannot lead to a number in range
// is refused as it is typed; a value left below the range is raised to it when the box is left.
#pragma once

#include <QDoubleSpinBox>

class TypedDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TypedDoubleSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString& input) const override;

private:
    // The typed number without the box's prefix and suffix.
    QString numberPart(const QString& input) const;
};
