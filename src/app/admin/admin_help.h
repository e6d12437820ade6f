#pragma once

// The in-application help: three topics (importing files from a cloud, the
// personal key, the inheritance keys), each a title, an introduction,
// sections that open and close with numbered steps, tips and warnings, and an
// optional card of notes. Shown with every topic and filter chips as the
// administration menu's panel, or on one topic as a page of its own with a
// back button. The content is a fixed table; nothing is loaded or saved.

#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QHash>
#include <QPointer>

#include <optional>

class QScrollArea;
class QVBoxLayout;

// The topics of the in-application help, in their order.
enum class HelpTopic { importData, personalKey, inheritance };

// The help pages: every topic (no topic), or one topic; `standalone` gives
// the page its own title bar and back button.
class AdminHelp : public Page {
    Q_OBJECT
public:
    explicit AdminHelp(std::optional<HelpTopic> topic = std::nullopt, bool standalone = false,
                       QWidget *parent = nullptr);

    std::optional<HelpTopic> topic() const { return m_topic; }
    bool standalone() const { return m_standalone; }

    // The topic the chips chose (none: all of them). Choosing shows the page
    // again; the sections keep their open or closed state.
    std::optional<HelpTopic> filter() const { return m_filter; }
    void setFilter(std::optional<HelpTopic> filter);

    // Whether the section `id` ("windows", "pk_what", ...) is open; a section
    // not shown yet gives its starting state.
    bool isSectionOpen(const QString &id) const;
    // Opens or closes it, as a tap on its title row does.
    void toggleSection(const QString &id);

    // The label of `key` in the session's language ("en", "fr", "es"); a
    // miss or another language gives "Error: " followed by the key.
    static QString translate(const QString &key);
    static QString translate(const QString &key, const QString &language);
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();

    // The download pages the import steps link to.
    static const QString googleDriveDownloadUrl;
    static const QString oneDriveDownloadUrl;
    // What replaces "{mb}" in the notes: the per-file limit of new documents.
    static int fileLimitMb();
    // A note's text as shown.
    static QString noteText(const QString &text);

    static constexpr int columnMaxWidth = 760;

private:
    struct Step;
    struct Section;
    struct Topic;
    static const QList<Topic> &topics();
    static bool startsOpen(const Section &section);

    void rebuild();
    QWidget *frameBar();
    QWidget *panelHeader();
    QWidget *chips();
    QWidget *topicView(const Topic &topic);
    QWidget *sectionCard(const Section &section);
    QWidget *notesCard(const Topic &topic);

    std::optional<HelpTopic> m_topic;
    bool m_standalone;
    std::optional<HelpTopic> m_filter;
    // Open states under "help_" + section id, for as long as the page lives.
    QHash<QString, bool> m_open;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_content;
};
