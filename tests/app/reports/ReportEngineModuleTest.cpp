// The report engine plugin as the report steps load it: found beside the report library, and a
// clear reason, never a crash, for a file that is missing, not a plugin, or another plugin.
#include "reportengine/ReportEngineInterface.h"
#include "reports/ReportEngineModule.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the loading of the report engine plugin through ReportEngineModule. The first test takes
// the good path: factory() yields a factory, and the engine it makes belongs to the owner passed
// in. The second gives loadPlugin() paths that must end in a null factory and a readable error.
// Both run under one application object that the suite setup provides beforehand.
class ReportEngineModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Static because QApplication keeps references to argc and argv, which must stay valid as
        // long as the application lives.
        static int argc = 1;
        static char name[] = "report-engine-module-test";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so one that already exists is kept.
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
    }
};

TEST_F(ReportEngineModuleTest, ThePluginBesideTheReportLibraryMakesEngines)
{
    ReportEngineFactory* factory = ReportEngineModule::factory();
    ASSERT_NE(factory, nullptr) << ReportEngineModule::error().toStdString();
    EXPECT_TRUE(ReportEngineModule::error().isEmpty());
    QObject owner;
    // The engine becomes a child of owner, which deletes it at the end of the test; deleting it
    // here as well would free it twice.
    ReportEngineInterface* engine = factory->createEngine(&owner);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->object()->parent(), &owner);
    EXPECT_FALSE(engine->loadReport(QStringLiteral("/nonexistent/report.xml")));
}

TEST_F(ReportEngineModuleTest, AFileThatIsNotTheEngineIsRefusedWithItsReason)
{
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    const struct {
        QString path;
        // Text the error must contain: the file for the first two rows, the refusal itself for the
        // last, which names a Qt image plugin.
        const char* reasonHas;
    } cases[] = {
        {QStringLiteral("/nonexistent/libtessora_reportengine.so"), "/nonexistent/libtessora_reportengine.so"},
        {QStringLiteral(TESSORA_BINARY_DIR "/reportlib/libKandrelvlt64.so"), "libKandrelvlt64.so"},
        {plugins + QStringLiteral("/imageformats/libqgif.so"), "is not this program's report engine"},
    };
    for (const auto& c : cases) {
        const ReportEngineModule::Loaded loaded = ReportEngineModule::loadPlugin(c.path);
        EXPECT_EQ(loaded.factory, nullptr) << c.path.toStdString();
        EXPECT_TRUE(loaded.error.startsWith(QStringLiteral("The report engine could not be loaded: "))) << loaded.error.toStdString();
        EXPECT_TRUE(loaded.error.contains(QString::fromUtf8(c.reasonHas))) << loaded.error.toStdString();
    }
}

} // namespace
