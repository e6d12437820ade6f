/*
 * Shows the family's activity records as day cards under a row of category chips. A load reads the
 * records, sorts them newest first and stores them; a finished load and a chosen chip both go
 * through rebuild(), which throws the old content away and builds it anew from the stored records
 * and the selection. The day grouping relies on that sort order. Records carry bracketed tokens
 * instead of words, and translate() turns them into the current language from one of three label
 * tables. The static helpers for labels, times, colours and icons hold no page state.
 */
#include "app/admin/admin_logs.h"
#include "app/admin/admin_page.h"

#include "app/admin/admin_widgets.h"
#include "app/doc/doc_detail2_page.h"
#include "app/shell/app_shell.h"
#include "guest/guest_ui/guest_card.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_line_label.h"
#include "guest/guest_ui/guest_or_divider.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/doc_query.h"
#include "ui_base/detached_task.h"
#include "ui_base/ui_helpers.h"
#include "widgets/app_spinner.h"
#include "widgets/slow_read_note.h"
#include "widgets/flow_box.h"
#include "widgets/image_widget.h"
#include "widgets/list_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr DetachedStarter detachedLogs{"AdminLogs"};

// The known categories in the order their chips appear; availableTypes() puts other categories
// after them. The brackets are part of the value, so a comparison with a record's category needs
// them.
const QStringList &fixedCategories()
{
    static const QStringList list{QStringLiteral("[LOGIN]"), QStringLiteral("[DOC]"), QStringLiteral("[CHAT]"),
                                  QStringLiteral("[TASK]"), QStringLiteral("[ADMIN]")};
    return list;
}

// The author's initials in white on a circle of the author's colour.
class InitialsDot : public QWidget {
public:
    InitialsDot(const QString &initials, const QColor &color, QWidget *parent = nullptr)
        : QWidget(parent), m_initials(initials), m_color(color)
    {
        setFixedSize(20, 20);
    }
    QColor color() const { return m_color; }
    QString initials() const { return m_initials; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(rect()));
        p.setPen(Qt::white);
        p.setFont(guestFont(9, 700));
        p.drawText(QRectF(rect()), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
    QColor m_color;
};

// The thumbnail of a record's document: a picture that opens it.
class LogThumb : public AdminRoundTappable {
public:
    // The size is fixed before the image is placed, because the image takes its geometry from
    // rect() and there is no layout to correct it later. The name goes to the tool tip and the
    // accessible name, as the picture itself carries no text.
    LogThumb(const GuestPalette &palette, const QString &imageKey, const QString &name, std::function<void()> onTap)
        : AdminRoundTappable(palette, 10, std::move(onTap))
    {
        setFixedSize(52, 52);
        setAccessibleName(name);
        setToolTip(name);
        auto *image = new ImageWidget(imageKey, 52, 52, ImageFit::Cover, this);
        image->setObjectName(QStringLiteral("thumbImage"));
        // Lets taps fall through to the thumb; otherwise the image, which covers the whole square,
        // would receive them.
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->setGeometry(rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintInk(p, m_palette.text);
        paintFocus(p);
    }
};

} // namespace

// ---- labels ----

const QList<LabelModel> &AdminLogs::labelsEN()
{
    // Built on the first call and kept, so the returned reference stays valid. The three tables
    // hold the same keys; a key added here belongs in the other two as well, or translate() prints
    // "Error: " for it in those languages. The last label ends in a space because the text after
    // its token is appended directly.
    static const QList<LabelModel> rows = labelRows({
        {"header", "Your family's activity for this month."},
        {"empty", "No activity this month."},
        {"author", "Author"},
        {"device", "Device"},
        {"filter_all", "All"},
        {"[LOGIN]", "Login"},
        {"[DOC]", "Document"},
        {"[CHAT]", "Chat"},
        {"[TASK]", "Task"},
        {"[ADMIN]", "Admin"},
        {"[LOGIN_MSG01]", "Automatic Login"},
        {"[LOGIN_MSG02]", "After family creation"},
        {"[LOGIN_MSG03]", "After password login"},
        {"[LOGIN_MSG04]", "After login and email code verification"},
        {"[LOGIN_MSG05]", "With the two inheritance keys"},
        {"[LOGIN_MSG06]", "With the two factor authentication keys"},
        {"[DOC_MSG01]", "Create a new document"},
        {"[DOC_MSG02]", "Edit document"},
        {"[DOC_MSG03]", "Permanently delete document"},
        {"[DOC_MSG04]", "See"},
        {"[DOC_MSG05]", "Archive"},
        {"[CHAT_MSG01]", "Ask your private AI a question"},
        {"[CHAT_MSG02]", "Ask a question with your voice"},
        {"[TASK_MSG01]", "Create a new task"},
        {"[TASK_MSG02]", "Update the status"},
        {"[TASK_MSG03]", "Edit task"},
        {"[TASK_MSG04]", "Analyze document for tasks"},
        {"[ADMIN_MSG01]", "Delete the family member"},
        {"[ADMIN_MSG02]", "Create a new family member"},
        {"[ADMIN_MSG03]", "Update this member"},
        {"[ADMIN_MSG04]", "Send a new invitation email to "},
    });
    return rows;
}

const QList<LabelModel> &AdminLogs::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"header", "L'activité de votre famille ce mois-ci."},
        {"empty", "Aucune activité ce mois-ci."},
        {"author", "Auteur"},
        {"device", "Appareil"},
        {"filter_all", "Tout"},
        {"[LOGIN]", "Connexion"},
        {"[DOC]", "Document"},
        {"[CHAT]", "Discussion"},
        {"[TASK]", "Tâche"},
        {"[ADMIN]", "Admin"},
        {"[LOGIN_MSG01]", "Connexion automatique"},
        {"[LOGIN_MSG02]", "Après la création de la famille"},
        {"[LOGIN_MSG03]", "Après une connexion par mot de passe"},
        {"[LOGIN_MSG04]", "Après une connexion et la vérification du code reçu par e-mail"},
        {"[LOGIN_MSG05]", "Avec les deux clés d'héritage"},
        {"[LOGIN_MSG06]", "Avec les clés d'authentification à deux facteurs"},
        {"[DOC_MSG01]", "Créer un nouveau document"},
        {"[DOC_MSG02]", "Modifier le document"},
        {"[DOC_MSG03]", "Supprimer définitivement le document"},
        {"[DOC_MSG04]", "Consulter"},
        {"[DOC_MSG05]", "Archiver"},
        {"[CHAT_MSG01]", "Poser une question à votre IA privée"},
        {"[CHAT_MSG02]", "Poser une question à voix haute"},
        {"[TASK_MSG01]", "Créer une nouvelle tâche"},
        {"[TASK_MSG02]", "Mettre à jour le statut"},
        {"[TASK_MSG03]", "Modifier la tâche"},
        {"[TASK_MSG04]", "Analyser le document pour y trouver des tâches"},
        {"[ADMIN_MSG01]", "Supprimer le membre de la famille"},
        {"[ADMIN_MSG02]", "Créer un nouveau membre de la famille"},
        {"[ADMIN_MSG03]", "Mettre à jour ce membre"},
        {"[ADMIN_MSG04]", "Envoyer un nouvel e-mail d'invitation à "},
    });
    return rows;
}

const QList<LabelModel> &AdminLogs::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"header", "La actividad de tu familia este mes."},
        {"empty", "Sin actividad este mes."},
        {"author", "Autor"},
        {"device", "Dispositivo"},
        {"filter_all", "Todo"},
        {"[LOGIN]", "Inicio de sesión"},
        {"[DOC]", "Documento"},
        {"[CHAT]", "Chat"},
        {"[TASK]", "Tarea"},
        {"[ADMIN]", "Admin"},
        {"[LOGIN_MSG01]", "Inicio de sesión automático"},
        {"[LOGIN_MSG02]", "Tras crear la familia"},
        {"[LOGIN_MSG03]", "Tras iniciar sesión con contraseña"},
        {"[LOGIN_MSG04]", "Tras iniciar sesión y verificar el código enviado por correo"},
        {"[LOGIN_MSG05]", "Con las dos claves de herencia"},
        {"[LOGIN_MSG06]", "Con las claves de autenticación de dos factores"},
        {"[DOC_MSG01]", "Crear un nuevo documento"},
        {"[DOC_MSG02]", "Editar el documento"},
        {"[DOC_MSG03]", "Eliminar definitivamente el documento"},
        {"[DOC_MSG04]", "Ver"},
        {"[DOC_MSG05]", "Archivar"},
        {"[CHAT_MSG01]", "Hacer una pregunta a tu IA privada"},
        {"[CHAT_MSG02]", "Hacer una pregunta con tu voz"},
        {"[TASK_MSG01]", "Crear una nueva tarea"},
        {"[TASK_MSG02]", "Actualizar el estado"},
        {"[TASK_MSG03]", "Editar la tarea"},
        {"[TASK_MSG04]", "Analizar el documento en busca de tareas"},
        {"[ADMIN_MSG01]", "Eliminar al miembro de la familia"},
        {"[ADMIN_MSG02]", "Crear un nuevo miembro de la familia"},
        {"[ADMIN_MSG03]", "Actualizar este miembro"},
        {"[ADMIN_MSG04]", "Enviar un nuevo correo de invitación a "},
    });
    return rows;
}

// A language other than "fr" or "es" gets the English table, an empty code included.
const QList<LabelModel> &AdminLogs::labelsForLanguage(const QString &language)
{
    if (language == QLatin1String("fr"))
        return labelsFR();
    if (language == QLatin1String("es"))
        return labelsES();
    return labelsEN();
}

// Replaces each [token] by its label and copies the text between tokens unchanged. The tables hold
// the page's own words without brackets and the record codes with them, so the bare word is tried
// first and the whole match second: "[empty]" is found as "empty", "[DOC_MSG02]" with its
// brackets. In English "[ADMIN_MSG04]Ann" becomes "Send a new invitation email to Ann". A token
// found in neither form shows as "Error: " and its word.
QString AdminLogs::translate(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("\\[([^\\]]+)\\]"));
    const QList<LabelModel> &rows = labelsForLanguage(MemoryDataProvider::instance().language());
    QString out;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = token.globalMatch(text);
    if (!it.hasNext())
        return text;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        const QString word = m.captured(1);
        if (const std::optional<QString> t = labelValue(&rows, word))
            out += *t;
        else if (const std::optional<QString> whole = labelValue(&rows, m.captured(0)))
            out += *whole;
        else
            out += QStringLiteral("Error: ") + word;
        from = m.capturedEnd();
    }
    // The tail after the last token; without it, text that follows an action code would be lost.
    out += QStringView(text).mid(from);
    return out;
}

// Looks the category up with its brackets. An unknown one is shown without them, "[FOO]" as "FOO",
// where translate() would give "Error: FOO".
QString AdminLogs::typeLabel(const QString &category)
{
    const QList<LabelModel> &rows = labelsForLanguage(MemoryDataProvider::instance().language());
    if (const std::optional<QString> t = labelValue(&rows, category))
        return *t;
    QString plain = category;
    plain.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return plain;
}

// Shows the local time, in 12-hour form for English and in 24-hour form otherwise. In English 0:05
// gives "12:05 AM", 12:05 gives "12:05 PM" and 13:05 gives "1:05 PM"; in French 9:05 is padded to
// "09:05".
QString AdminLogs::timeText(const DateTime &when, const QString &language)
{
    const DateTime local = when.toLocal();
    const int h = local.hour();
    const QString mm = QStringLiteral("%1").arg(local.minute(), 2, 10, QLatin1Char('0'));
    if (language == QLatin1String("en")) {
        const int h12 = h % 12 == 0 ? 12 : h % 12;
        return QString::number(h12) + QLatin1Char(':') + mm + (h < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
    }
    return QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')) + QLatin1Char(':') + mm;
}

// Picks the colour from the name alone, so an author keeps it across rebuilds and sessions with
// nothing stored. Different names may share a colour. An empty name leaves the hash at its start
// value, and 2166136261 % 7 = 2 picks the third colour.
QColor AdminLogs::authorColor(const QString &name)
{
    static const QRgb colors[] = {0xFF5C7CFA, 0xFF20C997, 0xFFF76707, 0xFFAE3EC9, 0xFF1C7ED6, 0xFFE64980, 0xFF2F9E44};
    // FNV-1a over the UTF-8 bytes: the same value on every run and machine.
    quint32 h = 2166136261u;
    for (const char c : name.toUtf8()) {
        // The cast matters: char may be signed, and a byte of an accented letter would then widen
        // to a negative number and flip the upper bits of the hash too.
        h ^= quint8(c);
        h *= 16777619u;
    }
    // The 7 is the length of the table above; the two change together.
    return QColor::fromRgba(colors[h % 7]);
}

// Known categories come first in their fixed order, then unknown ones in the order the records
// first show them, each once. Records of [CHAT], [FOO], [DOC], [FOO] give [DOC], [CHAT], [FOO]. A
// category without records is left out, so it gets no chip.
QStringList AdminLogs::availableTypes(const QList<FamilyLogModel> &records)
{
    QStringList out;
    for (const QString &fixed : fixedCategories())
        if (std::any_of(records.cbegin(), records.cend(), [&](const FamilyLogModel &r) { return r.category == fixed; }))
            out.append(fixed);
    for (const FamilyLogModel &r : records)
        if (!fixedCategories().contains(r.category) && !out.contains(r.category))
            out.append(r.category);
    return out;
}

// Each pair holds the dark theme's colour first and the light theme's second. An unknown category
// gets the muted text colour.
QColor AdminLogs::typeColor(const QString &category, const GuestPalette &palette)
{
    static const QHash<QString, std::pair<QRgb, QRgb>> colors{
        {QStringLiteral("[LOGIN]"), {0xFF74C0FC, 0xFF1971C2}}, {QStringLiteral("[DOC]"), {0xFF63E6BE, 0xFF0B7A5C}},
        {QStringLiteral("[CHAT]"), {0xFFB197FC, 0xFF7048E8}},  {QStringLiteral("[TASK]"), {0xFFFFC94D, 0xFFB7791F}},
        {QStringLiteral("[ADMIN]"), {0xFFFF8A80, 0xFFC92A2A}},
    };
    const auto it = colors.constFind(category);
    if (it == colors.constEnd())
        return palette.textMuted;
    return QColor::fromRgba(palette.isDark ? it->first : it->second);
}

QIcon AdminLogs::typeIcon(const QString &category)
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("[LOGIN]"), QStringLiteral("login")}, {QStringLiteral("[DOC]"), QStringLiteral("document")},
        {QStringLiteral("[CHAT]"), QStringLiteral("forum")},  {QStringLiteral("[TASK]"), QStringLiteral("task")},
        {QStringLiteral("[ADMIN]"), QStringLiteral("guest_shield")},
    };
    // Categories outside the table get the same icon as the empty panel.
    return adminIcon(icons.value(category, QStringLiteral("ask_history")));
}

// ---- the page ----

AdminLogs::AdminLogs(QWidget *parent) : Page(parent), m_palette(guestPalette())
{
    setObjectName(QStringLiteral("AdminLogs"));
    // Lets the page take keyboard focus, which keyPressEvent() needs to see F5.
    setFocusPolicy(Qt::StrongFocus);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    // Needs m_root, to which it adds the spinner or the list.
    rebuild();
    detachedLogs(load(), "load");
}

// Reads the records and shows them, for the first load and for a refresh alike. A thrown error is
// turned into a failed result, so thrown and reported failures take one path. m_loading is cleared
// here but not set, so a refresh leaves the current list on screen while it reads.
QCoro::Task<void> AdminLogs::load()
{
    // The page may be destroyed while the read is suspended. After the await nothing of the page
    // may be touched until this pointer has been checked; the catch block before that check writes
    // to the local result only.
    QPointer<AdminLogs> self(this);
    api::ListResult<FamilyLogModel> result;
    try {
        result = co_await AppService(this).getFamilyLogsChecked();
    } catch (const std::exception &e) {
        result.ok = false;
        result.message = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (result.ok) {
        // buildContent() groups neighbouring records into days and needs this order. The sort is
        // stable, so records with equal times keep the order they arrived in.
        std::stable_sort(result.items.begin(), result.items.end(),
                         [](const FamilyLogModel &a, const FamilyLogModel &b) { return a.logDate > b.logDate; });
        m_records = std::move(result.items);
        m_failure.reset();
    } else {
        // What was shown stays; the reason is told.
        if (m_records.isEmpty())
            m_failure = result.message;
        // Told whether or not records are on screen; the stored reason serves only the empty
        // panel.
        displayErrorMessage(result.message);
    }
    m_loading = false;
    rebuild();
    // Sent after the rebuild, and after a failed load too, so a listener finds the new content in
    // place.
    emit loaded();
}

void AdminLogs::refresh()
{
    detachedLogs(load(), "refresh");
}

// Only a bare F5 refreshes; with a modifier held, or for another key, the event goes on to the
// base class.
void AdminLogs::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        refresh();
        return;
    }
    Page::keyPressEvent(event);
}

// A tap on the selected category clears the filter: with [DOC] selected, [DOC] gives no filter and
// [CHAT] gives [CHAT]. The chip for all records passes nullopt, which clears it as well.
void AdminLogs::chooseCategory(const std::optional<QString> &category)
{
    m_selected = category && m_selected == category ? std::nullopt : category;
    rebuild();
}

// Keeps the stored order, which the day grouping needs. The selection outlives a refresh, so the
// result can be empty although there are records.
QList<FamilyLogModel> AdminLogs::filteredLogs() const
{
    if (!m_selected)
        return m_records;
    QList<FamilyLogModel> out;
    for (const FamilyLogModel &r : m_records)
        if (r.category == *m_selected)
            out.append(r);
    return out;
}

// Brings the page in line with its state: the spinner while loading, otherwise the scroll area
// with fresh content. The palette is read again first, so a changed theme shows from the next
// rebuild on.
void AdminLogs::rebuild()
{
    m_palette = guestPalette();
    if (m_loading) {
        if (!m_spinner) {
            QWidget *holder =
                SlowReadNote::centredLoader(new AppSpinner(m_palette.accent, 36), QStringLiteral("loading"),
                                            SlowReadNote::Way::back, [this] { AdminPage::leaveSection(this); });
            m_spinner = holder;
            m_root->addWidget(holder);
        }
        return;
    }
    if (m_spinner) {
        // Deletion waits for the event loop; once hidden, the spinner takes no room in the layout
        // meanwhile.
        m_spinner->hide();
        m_spinner->deleteLater();
    }
    // Made once and kept: later rebuilds swap only the content, so pull-to-refresh is attached a
    // single time.
    if (!m_scroll) {
        m_scroll = listScrollArea(QStringLiteral("logsScroll"), m_palette);
        m_root->addWidget(m_scroll);
        m_scroll->show();
        new PullToRefresh(m_scroll, pullToRefreshDelta, [this] { refresh(); });
    }
    // Read before the content is swapped, so that the new content can be shown at the same scroll
    // position.
    const int y = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // The old content may hold the chip being tapped: it goes once the tap is over.
    if (QWidget *old = m_scroll->takeWidget()) {
        // takeWidget() hands over ownership, so the old content has to be deleted here.
        old->hide();
        old->deleteLater();
    }
    m_content = centredColumn(buildContent(), contentMaxWidth, QStringLiteral("logsColumn"));
    showListContent(m_scroll, m_content, y);
}

QWidget *AdminLogs::buildContent()
{
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("logsContent"));
    auto *col = new QVBoxLayout(inner);
    // Decided when the content is built: 12 px at the sides in a window narrower than 600 px, 20
    // px otherwise.
    const int side = window() && window()->width() < 600 ? 12 : 20;
    col->setContentsMargins(side, 16, side, 24);
    col->setSpacing(14);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("calendar")), 20, m_palette.accent));
    QLabel *header = guestLineLabel(translate(QStringLiteral("[header]")), guestFont(15, 600), m_palette.text, {},
                                    Qt::AlignLeft | Qt::AlignTop);
    header->setObjectName(QStringLiteral("header"));
    header->setWordWrap(true);
    head->addWidget(header, 1);
    col->addLayout(head);

    // Depends on all records, not on the filtered ones, so a filter that matches nothing still
    // leaves a chip to undo it.
    if (!m_records.isEmpty())
        col->addWidget(filterBar());

    const QList<FamilyLogModel> shown = filteredLogs();
    if (shown.isEmpty()) {
        auto *panel = new GuestCard(m_palette, 16);
        panel->setObjectName(QStringLiteral("emptyPanel"));
        auto *pl = new QVBoxLayout(panel);
        pl->setContentsMargins(20, 28, 20, 28);
        pl->setSpacing(10);
        pl->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("ask_history")), 36, m_palette.textMuted), 0,
                      Qt::AlignHCenter);
        // A load that failed is not an empty log: its reason shows instead.
        const QString text = m_failure ? *m_failure : translate(QStringLiteral("[empty]"));
        QLabel *label = guestLineLabel(text, guestFont(14, 500), m_failure ? m_palette.error : m_palette.textMuted, {},
                                       Qt::AlignLeft | Qt::AlignTop);
        label->setObjectName(QStringLiteral("emptyText"));
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        pl->addWidget(label);
        panel->setAccessibleName(text);
        col->addWidget(panel);
    }

    // The days, newest first, each in one card.
    qsizetype i = 0;
    // Each turn takes one run [i, j) of records from the same day, in local time as timeText()
    // shows it. With two records of 3 May followed by one of 2 May, the first turn stops at j = 2
    // and counts 2, and the next runs from 2 to 3. The inner loop starts at i, which matches
    // itself, so j moves on by at least one and the outer loop ends.
    while (i < shown.size()) {
        const DateTime first = shown[i].logDate.toLocal();
        qsizetype j = i;
        while (j < shown.size()) {
            const DateTime d = shown[j].logDate.toLocal();
            if (d.year() != first.year() || d.month() != first.month() || d.day() != first.day())
                break;
            ++j;
        }
        auto *day = new QWidget;
        day->setObjectName(QStringLiteral("day"));
        auto *dl = new QVBoxLayout(day);
        dl->setContentsMargins(0, 6, 0, 0);
        dl->setSpacing(8);
        auto *heading = new QHBoxLayout;
        heading->setSpacing(8);
        QLabel *date = guestLineLabel(formatDateOnly(first), guestFont(13.5, 700), m_palette.text, {},
                                      Qt::AlignLeft | Qt::AlignTop);
        date->setObjectName(QStringLiteral("dayDate"));
        heading->addWidget(date);
        QLabel *count = guestLineLabel(QString::number(j - i), guestFont(12, 700), m_palette.textMuted, {},
                                       Qt::AlignLeft | Qt::AlignTop);
        count->setObjectName(QStringLiteral("dayCount"));
        heading->addWidget(count);
        heading->addWidget(guestRule(m_palette.line), 1, Qt::AlignVCenter);
        dl->addLayout(heading);
        auto *card = new GuestCard(m_palette, 16);
        card->setObjectName(QStringLiteral("dayCard"));
        auto *cl = new QVBoxLayout(card);
        cl->setContentsMargins(0, 4, 0, 4);
        cl->setSpacing(0);
        for (qsizetype k = i; k < j; ++k) {
            // A rule before each row but the first, so a card with three records has two.
            if (k > i)
                cl->addWidget(guestRule(m_palette.line)); // as light as the day's heading rule
            cl->addWidget(listItem(shown[k]));
        }
        dl->addWidget(card);
        col->addWidget(day);
        i = j;
    }
    col->addStretch(1);
    return inner;
}

// Builds the chip for all records and one for each category present. The numbers come from all
// records, whatever the filter, so they stay the same when a chip is tapped. The radius of -1 asks
// for the stadium shape.
QWidget *AdminLogs::filterBar()
{
    auto *bar = new FlowBox(8, 8);
    bar->setObjectName(QStringLiteral("chips"));
    auto *all = new AdminCountChip(m_palette, adminIcon(QStringLiteral("list")),
                                   translate(QStringLiteral("[filter_all]")), int(m_records.size()), m_palette.accent,
                                   !m_selected, true, -1, [this] { chooseCategory(std::nullopt); });
    all->setObjectName(QStringLiteral("chip_all"));
    bar->add(all);
    for (const QString &category : availableTypes(m_records)) {
        const int n = int(std::count_if(m_records.cbegin(), m_records.cend(),
                                        [&](const FamilyLogModel &r) { return r.category == category; }));
        // The lambda copies the category, because the loop's reference is gone by the time of the
        // tap.
        auto *chip = new AdminCountChip(m_palette, typeIcon(category), translate(category), n,
                                        typeColor(category, m_palette), m_selected == category, true, -1,
                                        [this, category] { chooseCategory(category); });
        chip->setObjectName(QStringLiteral("chip"));
        chip->setProperty("category", category);
        bar->add(chip);
    }
    return bar;
}

// Lays out one record: the badge, then the action and time above the category, author and device,
// and the document's picture at the end when there is one. The badge, its icon and the category
// pill share the colour of the record's type.
QWidget *AdminLogs::listItem(const FamilyLogModel &record)
{
    const MemoryDataProvider &store = MemoryDataProvider::instance();
    const QColor color = typeColor(record.category, m_palette);
    const QString action = translate(record.actionName);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("logRow"));
    row->setProperty("keyFamilyLog", record.keyFamilyLog);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(14, 12, 14, 12);
    h->setSpacing(12);
    auto *badge = new AdminIconSquare(typeIcon(record.category), guestcolor::withOpacity(color, 0.15), color, 38, 20, 10);
    badge->setObjectName(QStringLiteral("typeBadge"));
    h->addWidget(badge, 0, Qt::AlignTop);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *actionText = new GuestText(action, guestFont(14.5, 700), m_palette.text);
    actionText->setMaxLines(2);
    actionText->setObjectName(QStringLiteral("action"));
    // The visible text is limited to two lines; the accessible name keeps it whole.
    actionText->setAccessibleName(action);
    top->addWidget(actionText, 1);
    QLabel *time = guestLineLabel(timeText(record.logDate, store.language()), guestFont(12.5, 600), m_palette.textMuted,
                                  {}, Qt::AlignLeft | Qt::AlignTop);
    time->setObjectName(QStringLiteral("time"));
    top->addWidget(time, 0, Qt::AlignTop);
    middle->addLayout(top);

    auto *meta = new FlowBox(10, 6);
    auto *pill = new AdminPill(typeLabel(record.category), color, QIcon(), AdminPill::Size::regular);
    pill->setObjectName(QStringLiteral("category"));
    meta->add(pill);
    const QString name = store.getUser(record.keyUser).name;
    auto *author = new QWidget;
    author->setObjectName(QStringLiteral("author"));
    author->setToolTip(translate(QStringLiteral("[author]")));
    auto *al = new QHBoxLayout(author);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(6);
    auto *dot = new InitialsDot(appInitials(name), authorColor(name));
    dot->setObjectName(QStringLiteral("authorDot"));
    al->addWidget(dot);
    // An empty name shows as a dash, while the dot above takes its initials and colour from the
    // name itself.
    const QString shownName = name.isEmpty() ? QStringLiteral("—") : name;
    QLabel *nameLabel =
        guestLineLabel(shownName, guestFont(12.5, 600), m_palette.text, {}, Qt::AlignLeft | Qt::AlignTop);
    nameLabel->setObjectName(QStringLiteral("authorName"));
    al->addWidget(nameLabel);
    author->setAccessibleName(translate(QStringLiteral("[author]")) + QStringLiteral(": ") + shownName);
    meta->add(author);
    if (!record.device.isEmpty()) {
        auto *device = new QWidget;
        device->setObjectName(QStringLiteral("device"));
        device->setToolTip(translate(QStringLiteral("[device]")));
        auto *dl = new QHBoxLayout(device);
        dl->setContentsMargins(0, 0, 0, 0);
        dl->setSpacing(5);
        dl->addWidget(new GuestTintedIcon(adminIcon(QStringLiteral("devices")), 15, m_palette.textMuted));
        QLabel *text =
            guestLineLabel(record.device, guestFont(12, 500), m_palette.textMuted, {}, Qt::AlignLeft | Qt::AlignTop);
        text->setObjectName(QStringLiteral("deviceText"));
        dl->addWidget(text);
        device->setAccessibleName(translate(QStringLiteral("[device]")) + QStringLiteral(": ") + record.device);
        meta->add(device);
    }
    middle->addWidget(meta);
    h->addLayout(middle, 1);

    // The document's first picture, when the store holds the document.
    if (!record.keyDoc.isEmpty()) {
        const DocModel doc = store.getDoc(record.keyDoc);
        // An empty key in the returned document is taken as not found. The check on the pictures
        // has to come before first(), which needs a list that is not empty.
        if (!doc.keyDoc.isEmpty() && !doc.pictures.isEmpty()) {
            const QString keyDoc = doc.keyDoc;
            // Named by the document's title, as home names its card.
            auto *thumb = new LogThumb(m_palette, doc.pictures.first().keyImageThumbnail,
                                       docCardTitle(doc, translate(QStringLiteral("[DOC]"))),
                                       [this, keyDoc] { openDoc(keyDoc); });
            thumb->setObjectName(QStringLiteral("thumbnail"));
            h->addWidget(thumb, 0, Qt::AlignVCenter);
        }
    }
    return row;
}

void AdminLogs::openDoc(const QString &keyDoc)
{
    // Without a navigator around the page the tap does nothing.
    if (Navigator *nav = Navigator::of(this)) {
        auto *page = new DocDetail2Page(keyDoc, true);
        nav->push(page, Transition::fade(300));
    }
}
