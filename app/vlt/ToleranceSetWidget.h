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
    // A field that holds no number, or a negative one, leaves the record as it was: false, with
    // the reason in `refusal`.
    virtual bool readSettings(ToleranceSettings& settings, QString& refusal) = 0;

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

    // Fields take numbers in the desktop's number format or in the C form; each change signals unsavedChanges.
    void setUpFields(const QList<Binding>& bindings);
    // Each value in the desktop's number format with the editor's decimals ("6,00" in German).
    static void showValues(const ToleranceSettings& settings, const QList<Binding>& bindings, int decimals);
    static bool readValues(ToleranceSettings& settings, const QList<Binding>& bindings, QString& refusal);
};
