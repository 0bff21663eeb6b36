// Two jobs of one kind that differ only in the values a case gives, compared by a wizard, a table of
// such cases for each workflow that compares its jobs.
#pragma once

#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"

#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

struct JobComparison {
    QMap<QString, QString> a;
    QMap<QString, QString> b;
    bool equal;
};

// Each case's jobs of `kind`, default records with the case's values, compared (not strictly) by `wizard`.
inline void expectComparisons(GBaseWizard& wizard, int kind, const std::vector<JobComparison>& cases)
{
    for (const JobComparison& c : cases) {
        Job a(Utils::GetTemplateFolder(kind)), b(Utils::GetTemplateFolder(kind));
        a.createDefaultTarget();
        b.createDefaultTarget();
        for (auto it = c.a.begin(); it != c.a.end(); ++it)
            a.setValue(it.key(), it.value());
        for (auto it = c.b.begin(); it != c.b.end(); ++it)
            b.setValue(it.key(), it.value());
        EXPECT_EQ(wizard.compareJobs(&a, &b, false), c.equal) << c.a.keys().join(",").toStdString() << " vs "
                                                               << c.b.keys().join(",").toStdString();
    }
}
