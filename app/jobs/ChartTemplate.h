// A job template: named settings from which a wizard fills a new job, with its categories and the
// instrument families it suits.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class ChartTemplate {
public:
    bool ReadTemplate(const QString& path);
    // Keys compare without regard to case; the first match wins and a miss leaves `value` alone.
    bool getValue(const QString& key, QString& value) const;
    bool getEitherValue(const QString& first, const QString& second, QString& value) const;
    void readCategories();

    QString name;
    QList<QPair<QString, QString>> values;
    QStringList categories;
    bool forQmx = true;
    bool forPivra = true;
    bool forNox = true;
};

// The process-wide template lists of the chart, VLT and Pictal wizards, read once on first use.
class TemplateLists {
public:
    enum Kind { None = 0, Standard = 1, Vlt = 2, Pictal = 3 };

    static TemplateLists& instance();
    ~TemplateLists();

    // The template at `index` in the list of the selected kind; null for no valid kind or an
    // index outside the list.
    ChartTemplate* listByKind(int index) const;
    const QList<ChartTemplate*>& templates(int kind) const;
    const QStringList& categories(int kind) const;

    QList<ChartTemplate*> standardTemplates, vltTemplates, pictalTemplates, noTemplates;
    QStringList standardCategories, vltCategories, pictalCategories, noCategories;
    int selectedKind = None;

private:
    TemplateLists() = default;
    void clear();
    friend void loadTemplateLists(TemplateLists& lists);
};

void loadTemplateLists(TemplateLists& lists);
void loadTemplatesFromFolder(const QString& folder, QList<ChartTemplate*>& templates, QStringList& categories);
void loadTemplateCategories(const QString& path, QStringList& categories);
