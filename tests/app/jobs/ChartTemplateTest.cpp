// Job templates, their categories and the store of the template folders.
#include "JobsTestHome.h"

#include "jobs/ChartTemplate.h"

#include <QTemporaryDir>

namespace {

// Checks how template XML becomes settings, device flags and category lists: for one file, for a
// whole folder, and for the shared store. The tests write small files, mostly through put(), and
// hand the paths to the readers, so contents and expected result stand side by side. The store
// test writes into the program's own VLT folder instead, and does so before it asks for
// TemplateLists::instance(), so that the lists can hold the file.
class ChartTemplateTest : public JobsTestHome {
protected:
    // A failed write is told with EXPECT because gtest's ASSERT cannot be used in a function that
    // returns a value; the path is returned all the same.
    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ChartTemplateTest, SettingsFlagsAndLookups)
{
    ChartTemplate t;
    // Of the five elements two are device flags, so three values stay: both Patches_X and
    // Category. Lookups ignore case and take the first of equal keys, hence 12 and not 99.
    ASSERT_TRUE(t.ReadTemplate(put(QStringLiteral("A4 Gloss.xml"),
        "<StandardTemplate><Patches_X>12</Patches_X><deviceNOX>0</deviceNOX><devicePivra>abc</devicePivra>"
        "<Patches_X>99</Patches_X><Category>Gloss, Matt,</Category></StandardTemplate>")));
    EXPECT_EQ(t.name, QStringLiteral("A4 Gloss"));
    EXPECT_FALSE(t.forNox);
    EXPECT_TRUE(t.forPivra) << "a flag that is no integer changes nothing";
    EXPECT_TRUE(t.forQmx);
    EXPECT_EQ(t.values.size(), 3) << "flags are not stored as settings";
    QString value;
    ASSERT_TRUE(t.getValue(QStringLiteral("patches_x"), value));
    EXPECT_EQ(value, QStringLiteral("12"));
    // A failed lookup leaves the caller's string as it was.
    value = QStringLiteral("kept");
    EXPECT_FALSE(t.getValue(QStringLiteral("deviceNox"), value));
    EXPECT_EQ(value, QStringLiteral("kept"));
    EXPECT_TRUE(t.getEitherValue(QStringLiteral("none"), QStringLiteral("CATEGORY"), value));

    t.readCategories();
    EXPECT_EQ(t.categories, (QStringList{QStringLiteral("Gloss"), QStringLiteral("Matt")}));
    // Reading again replaces the list. An empty part between two commas is kept, while the one
    // after the last comma of "Gloss, Matt," was dropped.
    t.values = {{"Category", "A,,B"}};
    t.readCategories();
    EXPECT_EQ(t.categories, (QStringList{QStringLiteral("A"), QString(), QStringLiteral("B")}));

    ChartTemplate other;
    // Another root element is no failure: the read succeeds, takes nothing in and leaves the flags
    // on.
    ASSERT_TRUE(other.ReadTemplate(put(QStringLiteral("other.xml"), "<Template><Patches_X>1</Patches_X></Template>")));
    EXPECT_TRUE(other.values.isEmpty());
    EXPECT_TRUE(other.forQmx && other.forPivra && other.forNox);

    ChartTemplate broken;
    EXPECT_FALSE(broken.ReadTemplate(put(QStringLiteral("broken.xml"), "<StandardTemplate>")));
    EXPECT_TRUE(errorLog().contains("ReadTemplate: Cannot read file "));
    EXPECT_FALSE(broken.ReadTemplate(dir.filePath(QStringLiteral("none.xml"))));
    EXPECT_TRUE(errorLog().contains("ReadTemplate: Cannot open file "));
}

TEST_F(ChartTemplateTest, FolderWithCategoriesAndStrayFiles)
{
    put(QStringLiteral("category.xml"),
        "<TemplateCategories>\n<CategoryList>\nGloss\n Matt \n</CategoryList>\n</TemplateCategories>\n");
    // The name differs from category.xml only in case, so the test needs a file system that tells
    // the two apart. This one is read as a template.
    put(QStringLiteral("Category.XML"), "<StandardTemplate><Patches_X>1</Patches_X></StandardTemplate>");
    put(QStringLiteral("one.Xml"), "<StandardTemplate><Category>Gloss</Category></StandardTemplate>");
    put(QStringLiteral("notes.txt"), "not xml");
    put(QStringLiteral("bad.xml"), "<<<");

    QList<ChartTemplate*> templates;
    QStringList categories;
    loadTemplatesFromFolder(dir.path(), templates, categories);
    // A category file puts an empty entry before its own categories; without one the list stays
    // empty.
    EXPECT_EQ(categories, (QStringList{QString(), QStringLiteral("Gloss"), QStringLiteral("Matt")}));
    QStringList names;
    for (auto* t : templates)
        names << t->name;
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Category"), QStringLiteral("one")}));
    qDeleteAll(templates);

    QTemporaryDir plain;
    templates.clear();
    categories.clear();
    loadTemplatesFromFolder(plain.path(), templates, categories);
    EXPECT_TRUE(categories.isEmpty() && templates.isEmpty());
    loadTemplateCategories(put(QStringLiteral("wrong.xml"), "<TemplateCategories/>"), categories);
    EXPECT_TRUE(categories.isEmpty());
}

TEST_F(ChartTemplateTest, StoreReadsTheThreeFolders)
{
    const QString vltTemplates = Utils::GetVltFolder() + QStringLiteral("/VLTTemplates");
    QDir().mkpath(vltTemplates);
    ASSERT_TRUE(writeFile(vltTemplates + QStringLiteral("/Press.xml"), "<StandardTemplate><deltaE>2</deltaE></StandardTemplate>"));

    TemplateLists& lists = TemplateLists::instance();
    EXPECT_TRUE(QDir(Utils::GetDataFolder() + QStringLiteral("/StandardTemplates")).exists());
    EXPECT_TRUE(QDir(Utils::GetPictalFolder() + QStringLiteral("/PQTemplates")).exists());
    // The store is shared by the whole process, so this needs a run in which no kind was selected
    // before.
    EXPECT_EQ(lists.listByKind(0), nullptr) << "no kind selected";
    lists.selectedKind = TemplateLists::Vlt;
    ASSERT_NE(lists.listByKind(0), nullptr);
    EXPECT_EQ(lists.listByKind(0)->name, QStringLiteral("Press"));
    EXPECT_EQ(lists.listByKind(1), nullptr);
    lists.selectedKind = TemplateLists::Standard;
    EXPECT_EQ(lists.listByKind(0), nullptr);
}

} // namespace
