// The base of the tolerance-set editors: one form of value fields per print standard. The
// tolerance-sets page moves a record into an editor with showSettings and back with readSettings;
// between the two the values live only in the field texts.
#pragma once

#include "reports/ToleranceSettings.h"

#include <QList>
#include <QWidget>

class QLineEdit;

class ToleranceSetWidget : public QWidget {
    Q_OBJECT

public:
    explicit ToleranceSetWidget(QWidget* parent);

    // Puts the editor's own thresholds into its fields.
    virtual void showSettings(ToleranceSettings settings) = 0;
    // Writes the editor's own thresholds from its fields into the record; nothing else changes.
    virtual void readSettings(ToleranceSettings& settings) = 0;

signals:
    // Any field's text changed.
    void unsavedChanges();

public slots:
    void valueChanged();

public:
    // One value field and the threshold it edits.
    struct Binding {
        QLineEdit* field;
        float vltcore::ToleranceRecord::*threshold;
    };

protected:

    // Gives each field the "00.00" mask and connects its changes to unsavedChanges.
    void setUpFields(const QList<Binding>& bindings);
    static void showValues(const ToleranceSettings& settings, const QList<Binding>& bindings, int decimals);
    static void readValues(ToleranceSettings& settings, const QList<Binding>& bindings);
};
