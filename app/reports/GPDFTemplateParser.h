// Computes every value of the output-control QC report in one fill, before the report is laid
// out; the QC report step then answers the template's fields from these maps.
#pragma once

#include "vltcore/TagFill.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class QcReportSource;

class GPDFTemplateParser : public QObject {
    Q_OBJECT

public:
    static constexpr int CriterionCount = 44;
    static constexpr int PatchColumnCount = 10;
    using TagHandler = bool (*)(GPDFTemplateParser&);

    // `owner` is the QC report step; it must provide QcReportSource, else the fill fails at its first tag.
    explicit GPDFTemplateParser(QObject* owner);

    // The 26 tags in fill order: 23 plain tags, then "$TAG_ERROR_", "$TAG_TOL_", "$TAG_PATCH_".
    static const std::array<vltcore::TagEntry<GPDFTemplateParser>, 26>& tagList();

    // The empty text under each plain tag.
    void resetTagValues();
    // Runs every tag's handler in order; stops at the first that fails or when an abort is asked for.
    // The result is in succeeded().
    void fillTagValues();
    bool succeeded() const { return succeeded_; }

    // For the owner's destructor: a running fill stops before its next step and this returns once
    // it has ended.
    bool finished() const { return state_.finished(); }
    void requestAbort() { state_.requestAbort(); }
    void abortAndWait() { state_.abortAndWait(); }

    const QMap<QString, QString>& tagValues() const { return tagValues_; }
    const QMap<int, QString>& errorValues() const { return errorValues_; }
    const QMap<int, QString>& toleranceLimits() const { return toleranceLimits_; }
    const QMap<int, QString>& toleranceStatus() const { return toleranceStatus_; }
    const std::array<QStringList, PatchColumnCount>& patchColumns() const { return patchColumns_; }

private:
    QcReportSource* source() const;
    bool aborted() const { return state_.abortRequested(); }

    // Handlers.
    static bool printerName(GPDFTemplateParser& p);
    static bool mediaName(GPDFTemplateParser& p);
    static bool date(GPDFTemplateParser& p);
    static bool time(GPDFTemplateParser& p);
    static bool device(GPDFTemplateParser& p);
    static bool reference(GPDFTemplateParser& p);
    static bool measurement(GPDFTemplateParser& p);
    static bool evaluation(GPDFTemplateParser& p);
    static bool tolerance(GPDFTemplateParser& p);
    static bool colorDistanceFormula(GPDFTemplateParser& p);
    static bool controlStrip(GPDFTemplateParser& p);
    static bool globalPassed(GPDFTemplateParser& p);
    static bool patchCount(GPDFTemplateParser& p);
    static bool programVersion(GPDFTemplateParser& p);
    static bool measurementCondition(GPDFTemplateParser& p);
    static bool backing(GPDFTemplateParser& p);
    static bool deltaEFormula(GPDFTemplateParser& p);
    static bool errors(GPDFTemplateParser& p);
    static bool tolerances(GPDFTemplateParser& p);
    static bool patches(GPDFTemplateParser& p);

    bool storeJobValue(const char* tag, const char* property, bool required);
    bool storeGetter(const char* tag, QString (QcReportSource::*getter)(bool&));

    QMap<QString, QString> tagValues_;
    QMap<int, QString> errorValues_;
    QMap<int, QString> toleranceLimits_;
    QMap<int, QString> toleranceStatus_;
    std::array<QStringList, PatchColumnCount> patchColumns_;
    QObject* owner_;
    bool succeeded_ = false;
    vltcore::FillState state_;
};
