// The folders of src/ include one another in one direction only: the real
// tree passes the check, and trees with a wrong include are caught.

#include "support/layer_check.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef HB_SOURCE_DIR
#error "HB_SOURCE_DIR must name the checkout"
#endif

using hbtest::checkLayers;
using hbtest::describe;

// Path relative to src/ → file content.
using FileTree = QMap<QString, QString>;

namespace {
// Writes `files` (path relative to src/ → content) into a fresh src/ under `dir`.
QString writeTree(const QTemporaryDir &dir, const FileTree &files)
{
    const QString src = dir.filePath(QStringLiteral("src"));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = src + QLatin1Char('/') + it.key();
        // Opening a file for writing does not create its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // A fixture that is only partly written could look like a clean tree, so the run stops at
        // once.
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
        f.write(it.value().toUtf8());
    }
    return src;
}
} // namespace

class TestLayering : public QObject {
    Q_OBJECT
private slots:
    void sourceTreeFollowsTheLayers()
    {
        const QString src = QStringLiteral(HB_SOURCE_DIR "/src");
        // Guards against a wrong checkout path: a folder with nothing in it would give no
        // violations and the test would pass without having checked anything.
        QVERIFY(QFileInfo::exists(src + QStringLiteral("/main.cpp")));
        const auto violations = checkLayers(src);
        QVERIFY2(violations.isEmpty(), qPrintable(describe(violations)));
    }

    void layerOfPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("layer");
        QTest::newRow("nested folder") << "guest/guest_ui/guest_style.h" << "guest";
        QTest::newRow("app area") << "app/login/login2_page.cpp" << "app";
        QTest::newRow("constants header") << "constants.h" << "constants";
        QTest::newRow("entry point") << "main.cpp" << "main";
        QTest::newRow("engine interface") << "engine/qt_engine.cpp" << "engine";
        QTest::newRow("unknown folder") << "misc/thing.h" << "";
        QTest::newRow("unknown top file") << "extra.cpp" << "";
    }
    void layerOfPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, layer);
        QCOMPARE(hbtest::layerOf(path), layer);
    }

    void fixtureTrees_data()
    {
        QTest::addColumn<FileTree>("files");
        // "file:line" of each expected violation, in order; empty for a clean tree.
        QTest::addColumn<QStringList>("expected");

        const QString blank;
        QTest::newRow("kit includes a shared widget")
            << FileTree{{"guest/guest_ui/kit.cpp", "// kit\n\n#include \"widgets/panel.h\"\n"},
                                      {"widgets/panel.h", blank}}
            << QStringList{"guest/guest_ui/kit.cpp:3"};
        QTest::newRow("helper reaches the backend client")
            << FileTree{{"helpers/fav.cpp", "#include \"helpers/fav.h\"\n#include \"services/api.h\"\n"},
                                      {"helpers/fav.h", blank},
                                      {"services/api.h", blank}}
            << QStringList{"helpers/fav.cpp:2"};
        // Spaces before and after the # are valid in C++, so the check must recognise the
        // directive in this form as well.
        QTest::newRow("constants include a record")
            << FileTree{{"constants.h", "  #  include \"models/doc.h\"\n"}, {"models/doc.h", blank}}
            << QStringList{"constants.h:1"};
        // Each wrong include is reported separately; the check does not stop at the first one in a
        // file.
        QTest::newRow("two wrong includes in one file")
            << FileTree{{"models/a.h", "#include \"providers/s.h\"\n#include \"app/x/y.h\"\n"},
                                      {"providers/s.h", blank},
                                      {"app/x/y.h", blank}}
            << QStringList{"models/a.h:1", "models/a.h:2"};
        QTest::newRow("a screen reaches the engine interface")
            << FileTree{{"app/start/r.cpp", "#include \"engine/qt_engine.h\"\n"}, {"engine/qt_engine.h", blank}}
            << QStringList{"app/start/r.cpp:1"};
        // The direction is what counts: `engine` may include `app` and `main` may include
        // `engine`, while the row above shows that `app` may not include `engine`.
        QTest::newRow("the engine interface starts the application")
            << FileTree{{"engine/e.cpp", "#include \"app/start/my_app.h\"\n"}, {"app/start/my_app.h", blank},
                        {"main.cpp", "#include \"engine/e.h\"\n"}, {"engine/e.h", blank}}
            << QStringList{};
        // Here the file itself is misplaced and no include is to blame, so the line given is 0.
        QTest::newRow("file in a folder of no layer")
            << FileTree{{"misc/thing.h", blank}} << QStringList{"misc/thing.h:0"};
        // Follows a permitted chain down from `app` through `widgets`, `ui_base`, `services`,
        // `helpers` and `providers` to `models`. It also has includes that skip layers, and one
        // from app/login to app/shell, which stays within the same layer.
        QTest::newRow("downward and sideways includes pass")
            << FileTree{{"app/login/p.cpp",
                                       "#include \"app/shell/s.h\"\n#include \"widgets/w.h\"\n"
                                       "#include \"guest/guest_ui/k.h\"\n#include \"constants.h\"\n"},
                                      {"app/shell/s.h", blank},
                                      {"widgets/w.h", "#include \"ui_base/navigation.h\"\n"},
                                      {"ui_base/navigation.h", "#include \"services/c.h\"\n"},
                                      {"services/c.h", "#include \"helpers/h.h\"\n#include \"providers/p.h\"\n"},
                                      {"helpers/h.h", "#include \"providers/p.h\"\n"},
                                      {"providers/p.h", "#include \"models/m.h\"\n"},
                                      {"models/m.h", blank},
                                      {"guest/guest_ui/k.h", blank},
                                      {"constants.h", blank},
                                      {"main.cpp", "#include \"app/shell/s.h\"\n"}}
            << QStringList{};
        // A .moc file, a commented-out include and an include in angle brackets are all ignored,
        // even though app/x.h exists and would be forbidden to `services`.
        QTest::newRow("generated and commented includes are not judged")
            << FileTree{{"services/c.cpp",
                                       "#include \"c.moc\"\n// #include \"app/x.h\"\n#include <QWidget>\n"},
                                      {"app/x.h", blank}}
            << QStringList{};
        // A name without a folder must be taken as the neighbour in `models`, not as an unknown
        // file at the top of src/.
        QTest::newRow("bare name beside the file")
            << FileTree{{"models/m.cpp", "#include \"m.h\"\n"}, {"models/m.h", blank}}
            << QStringList{};
    }
    void fixtureTrees()
    {
        QFETCH(FileTree, files);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Writes the row's files to disk and checks them like the real tree; the temporary
        // directory is removed when the test function ends.
        const auto violations = checkLayers(writeTree(dir, files));
        QStringList got;
        for (const auto &v : violations)
            got << QStringLiteral("%1:%2").arg(v.file).arg(v.line);
        // Lists compare element by element, so the order of the violations has to match as well as
        // their number.
        QCOMPARE(got, expected);
        // Describes each violation by itself: its text must start with the path from the checkout
        // and the line, for instance "src/constants.h:1: ". A clean tree skips this loop.
        for (const auto &v : violations)
            QVERIFY(describe({v}).startsWith(QStringLiteral("src/%1:%2: ").arg(v.file).arg(v.line)));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "test_layering.moc"
