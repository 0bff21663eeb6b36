// The editor of each report type, as one table in the order the tolerance-sets page offers them.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;
class ToleranceSetWidget;

struct ToleranceEditorRow {
    QString reportType;
    // Builds the type's editor with its flags, mode or label.
    std::function<ToleranceSetWidget*(QWidget* parent)> make;
    // Judged by a tolerance checker of its own: no media choice and no colour-distance formula.
    bool checkerEvaluated;
};

const std::vector<ToleranceEditorRow>& toleranceEditorRows();
