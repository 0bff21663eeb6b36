/*
 * Hands the template, tolerance and reference folders built into the program as Qt resources to
 * installMissingFiles, each with its target under the data, VLT or Pictal folder. Report types are
 * found by listing the resource folders, so a new type needs no change here.
 */
#include "reports/ShippedQcTemplates.h"

#include "foundation/ShippedFiles.h"
#include "foundation/Utils.h"

#include <QDir>

void installShippedQcTemplates()
{
    const QString shipped = QStringLiteral(":/VLTReportTemplate/");
    const QString pictures = QStringLiteral("Pictures");
    const QString data = Utils::GetDataFolder() + QStringLiteral("/VLTReportTemplate/");
    for (const QString& type : QDir(shipped).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Pictures lies beside the type folders and would otherwise be installed as a type of its
        // own.
        if (type == pictures)
            continue;
        // Each type's folder holds its own pictures, so that a user may restyle one type alone.
        installMissingFiles(shipped + type, data + type);
        // The shared pictures go into every type's folder, so three types receive three sets.
        installMissingFiles(shipped + pictures, data + type);
    }
    installMissingFiles(QStringLiteral(":/VLTTemplates/"), Utils::GetVltFolder() + QStringLiteral("/VLTTemplates"));
    installMissingFiles(QStringLiteral(":/VLTTolerances/"), Utils::GetVltFolder() + QStringLiteral("/Tolerances"));
}

void installShippedPqTemplates()
{
    const QString shipped = QStringLiteral(":/PQReportTemplate/");
    const QString data = Utils::GetDataFolder() + QStringLiteral("/PQReportTemplate/");
    // No folder is shared here: each one goes only to the target of its own name.
    for (const QString& name : QDir(shipped).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        installMissingFiles(shipped + name, data + name);
    installMissingFiles(QStringLiteral(":/PictalTolerances/"), Utils::GetPictalFolder() + QStringLiteral("/Tolerances"));
    installMissingFiles(QStringLiteral(":/PQTemplates/"), Utils::GetPictalFolder() + QStringLiteral("/PQTemplates"));
    // The shipped job template judges a print against its test form's own reference data.
    installMissingFiles(QStringLiteral(":/ShippedCharts/References/"), Utils::GetPictalFolder() + QStringLiteral("/VLTReferences"));
    // Both reference sources end in the same VLTReferences folder, so their file names must
    // differ.
    installMissingFiles(QStringLiteral(":/ShippedForms/References/"), Utils::GetPictalFolder() + QStringLiteral("/VLTReferences"));
}
