#include "app/dashboard/dashboard2_page.h"

#include "app/ask/ask2_page.h"
#include "app/dashboard/doc_card.h"
#include "app/dashboard/documents_tab_view.h"
#include "app/dashboard/home_widgets.h"
#include "app/dashboard/passwords_tab.h"
#include "app/shell/app_shell.h"
#include "app/start/maintenance_page.h"
#include "constants.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "providers/session_store.h"
#include "services/app_lock_service.h"
#include "services/app_service.h"
#include "services/pwd_vault.h"
#include "services/incoming_share_service.h"
#include "services/secret_service.h"
#include "services/system_service.h"
#include "ui_base/detached_task.h"
#include "widgets/app_assets.h"
#include "widgets/flow_box.h"
#include "ui_base/delay.h"
#include "ui_base/repeated_read.h"
#include "ui_base/paint_bands.h"
#include "ui_base/ui_helpers.h"
#include "widgets/list_screen.h"
#include "widgets/slow_read_note.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
int g_updateIntervalMs = Dashboard2Page::defaultUpdateIntervalMs;

using session::store;

constexpr DetachedStarter detachedHome{"Dashboard2"};

// One line of text, cut with an ellipsis when it does not fit.
class ElidedLine : public QWidget {
public:
    ElidedLine(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr)
        : QWidget(parent), m_text(text), m_font(font), m_color(color)
    {
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(font).height() + 4);
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        return QSize(QFontMetrics(m_font).horizontalAdvance(m_text) + 2, QFontMetrics(m_font).height() + 4);
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(m_font);
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
};

// The hero panel: the animated backdrop with rounded corners behind its content.
class HeroPanel : public QWidget {
public:
    HeroPanel(GuestAmbientAnimation *ambient, const GuestPalette &palette, qreal radius, QWidget *parent = nullptr)
        : QWidget(parent), m_backdrop(new GuestBackdrop(ambient, palette, this))
    {
        setObjectName(QStringLiteral("hero"));
        m_backdrop->setObjectName(QStringLiteral("heroBackdrop"));
        m_backdrop->setCornerRadius(radius);
        m_backdrop->lower();
    }

protected:
    void resizeEvent(QResizeEvent *) override { m_backdrop->setGeometry(rect()); }

private:
    GuestBackdrop *m_backdrop;
};

QLabel *whiteLabel(const QString &text, const QFont &font, double opacity)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, guestcolor::withOpacity(Qt::white, opacity));
    label->setPalette(pal);
    return label;
}

// "Hello" alone, or "Hello, " and the first word of the member's name.
QString greeting()
{
    const QString name = store().currentUser().name.trimmed();
    const QString hello = Dashboard2Page::t(QStringLiteral("hello"));
    if (name.isEmpty())
        return hello;
    const QString first = name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).value(0);
    return hello + QStringLiteral(", ") + first;
}
} // namespace

// ------------------------------------------------------------------ set-up

void Dashboard2Page::setUpdateIntervalMs(int ms)
{
    g_updateIntervalMs = ms > 0 ? ms : defaultUpdateIntervalMs;
}

int Dashboard2Page::updateIntervalMs()
{
    return g_updateIntervalMs;
}

Dashboard2Page::Dashboard2Page(QStringList keyDocAI, QWidget *parent)
    : Page(parent), m_keyDocAI(std::move(keyDocAI)), m_build(this, [this] { build(); }),
      m_refresh(this, [this] { refresh(); }), m_tabRefresh(this, [this] { refreshTab(); })
{
    setObjectName(QStringLiteral("Dashboard2Page"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_docSearch = new QLineEdit(this);
    m_docSearch->setObjectName(QStringLiteral("documentSearch"));
    m_docSearch->hide();
    m_pwdSearch = new QLineEdit(this);
    m_pwdSearch->setObjectName(QStringLiteral("passwordSearch"));
    m_pwdSearch->hide();
    m_pwdSearch->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);

    // The start sequence: the stamp check's timer, the preset AI results,
    // the search listeners, then the start check and the key check.
    m_stampChecks = new RepeatedRead(this, &Dashboard2Page::updateIntervalMs, [this] { return checkForUpdates(this); });
    m_stampChecks->start();
    m_filter.ai.append(m_keyDocAI);
    connect(m_docSearch, &QLineEdit::textChanged, this, &Dashboard2Page::onSearchChanged);
    connect(m_pwdSearch, &QLineEdit::textChanged, this, &Dashboard2Page::onPasswordSearchChanged);

    MemoryDataProvider &data = store();
    for (auto signal : {&MemoryDataProvider::docsChanged, &MemoryDataProvider::favoritesChanged,
                        &MemoryDataProvider::inProgressChanged, &MemoryDataProvider::newDocsAvailableChanged,
                        &MemoryDataProvider::currentUserChanged, &MemoryDataProvider::currentFamilyChanged})
        connect(&data, signal, this, &Dashboard2Page::scheduleRefresh);
    // What the documents body shows, for the body kept while the passwords
    // tab shows.
    for (auto signal : {&MemoryDataProvider::docsChanged, &MemoryDataProvider::favoritesChanged,
                        &MemoryDataProvider::inProgressChanged, &MemoryDataProvider::newDocsAvailableChanged,
                        &MemoryDataProvider::currentUserChanged, &MemoryDataProvider::currentFamilyChanged,
                        &MemoryDataProvider::usersChanged, &MemoryDataProvider::filterItemsChanged,
                        &MemoryDataProvider::dateFormatChanged, &MemoryDataProvider::languageChanged,
                        &MemoryDataProvider::designIndexChanged})
        connect(&data, signal, this, &Dashboard2Page::documentsChanged);
    connect(&data, &MemoryDataProvider::languageChanged, this, [this] {
        // Titles taken from choice values follow the language.
        if (m_pwdItems)
            for (PwdListItem &item : *m_pwdItems)
                if (item.readable)
                    pwdItemRetitle(item);
        scheduleBuild();
    });
    connect(&data, &MemoryDataProvider::designIndexChanged, this, &Dashboard2Page::scheduleBuild);
    // An entry saved or deleted by an editor left before its end: the list
    // follows what the service holds.
    connect(&PwdVaultChanges::instance(), &PwdVaultChanges::changed, this,
            [this] { detachedHome(refreshPasswords(), "password refresh"); });
    // An entry a change's read found no longer in the vault leaves the list
    // at once.
    connect(&PwdVaultChanges::instance(), &PwdVaultChanges::gone, this, [this](const QString &keyPwd) {
        if (m_pwdItems && m_pwdItems->removeIf([&](const PwdListItem &i) { return i.entry.keyPwd == keyPwd; }) > 0)
            scheduleTabRefresh();
    });

    m_compact = computeCompact();
    build();

    detachedHome(init(), "start check");
    detachedHome(checkKey(), "key check");
}

Dashboard2Page::~Dashboard2Page() = default;

void Dashboard2Page::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    // After the first frame: files shared before sign-in, then the one-time
    // offer of the app lock. The screen takes the keyboard focus so that
    // Ctrl+K works without a click.
    QTimer::singleShot(0, this, [this] {
        takeKeyboardFocus(this);
        IncomingShareService::instance().consumePending();
        detachedHome(AppLockService::instance().maybeOffer(), "app lock offer");
    });
}

GuestAmbientAnimation *Dashboard2Page::ambient()
{
    if (!m_ambient) {
        m_ambient = new GuestAmbientAnimation(ambientCycleMs, this);
        m_ambient->start();
    }
    return m_ambient;
}

bool Dashboard2Page::stillShown(const QPointer<Dashboard2Page> &self)
{
    if (!self)
        return false;
    // Home is a route of its own, or the screen inside one (the start-up
    // road shows it in place).
    const Navigator *nav = self->navigator();
    if (!nav)
        return false;
    for (const QWidget *route : nav->routes())
        if (route == self.data() || route->isAncestorOf(self.data()))
            return true;
    return false;
}

bool Dashboard2Page::computeCompact() const
{
    const QWidget *w = window();
    const int width = (w && w != this) ? w->width() : this->width();
    return width < compactBelowWidth;
}

void Dashboard2Page::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    const bool compact = computeCompact();
    if (compact != m_compact) {
        m_compact = compact;
        scheduleRefresh();
    }
}

// ------------------------------------------------------------------ building

void Dashboard2Page::scheduleBuild()
{
    m_build.schedule();
}

void Dashboard2Page::scheduleRefresh()
{
    m_refresh.schedule();
}

void Dashboard2Page::keepSearchFields()
{
    if (m_docField)
        m_docField->release(this);
    if (m_pwdField)
        m_pwdField->release(this);
    m_docField = nullptr;
    m_pwdField = nullptr;
}

void Dashboard2Page::build()
{
    // The whole screen, frame included (at opening, and after a change of
    // language or design).
    keepSearchFields();
    const bool hadFocus = m_docSearch->hasFocus() || m_pwdSearch->hasFocus();
    // Its labels follow the language; a wait under way goes on under the new
    // note from its start.
    delete m_slowNote.data();
    m_slowNote = new SlowReadNote(SlowReadNote::Way::tryAgain, [this] { readAfresh(); }, true, this);
    delete m_shell;
    m_hero = nullptr;
    m_heroPanel = nullptr;
    m_tab = nullptr;
    m_scroll = nullptr;
    m_contentColumn = nullptr;

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("homeBody"));
    auto *col = new QVBoxLayout(m_body);
    col->setContentsMargins(0, 0, 0, 0);
    if (!m_ready) {
        auto *loader = new GuestOrbitLoader(guestPalette().accent, 56);
        loader->setObjectName(QStringLiteral("startLoader"));
        m_startLoader = loader;
        // With room under it for the note of a check that waits.
        auto *box = new QWidget;
        box->setMinimumWidth(360);
        auto *boxCol = new QVBoxLayout(box);
        boxCol->setContentsMargins(0, 0, 0, 0);
        boxCol->addWidget(loader, 0, Qt::AlignHCenter);
        col->addWidget(box, 0, Qt::AlignCenter);
    } else {
        m_scroll = listScrollArea(QStringLiteral("homeScroll"), guestPalette());
        // Pulling refreshes the selected tab.
        new PullToRefresh(m_scroll, pullToRefreshDelta, [this] {
            if (m_selectedTab == 0)
                detachedHome(reload(), "reload");
            else
                detachedHome(refreshPasswords(), "password refresh");
        });
        col->addWidget(m_scroll);
    }
    m_shell = new AppShell(AppDestination::home, m_body, [this] { scheduleBuild(); },
                           [this] { detachedHome(create(), "create menu"); }, t(QStringLiteral("create")), false);
    layout()->addWidget(m_shell);
    m_shell->show();
    if (m_ready)
        rebuildContent();
    else
        placeSlowNote();
    if (hadFocus)
        focusSearch();
}

void Dashboard2Page::parkSlowNote()
{
    if (m_slowNote && m_slowNote->parentWidget() != this)
        m_slowNote->setParent(this);
}

void Dashboard2Page::placeSlowNote()
{
    if (!m_slowNote)
        return;
    // The loader shown: the start check's before the tabs, else the
    // selected tab's.
    QWidget *loader = nullptr;
    if (!m_ready)
        loader = m_startLoader;
    else if (auto *docs = qobject_cast<DocumentsTabView *>(m_tab))
        loader = docs->shownLoader();
    else if (auto *passwords = qobject_cast<PasswordsTab *>(m_tab))
        loader = passwords->shownLoader();
    // Under the loader, in the column that holds it.
    QBoxLayout *column = nullptr;
    if (loader && loader->parentWidget())
        column = qobject_cast<QBoxLayout *>(loader->parentWidget()->layout());
    if (!column || column->indexOf(loader) < 0) {
        parkSlowNote();
        m_slowNote->watch(nullptr);
        return;
    }
    const bool open = m_slowNote->isOpen();
    column->removeWidget(m_slowNote);
    column->insertWidget(column->indexOf(loader) + 1, m_slowNote);
    m_slowNote->setVisible(open);
    m_slowNote->watch(loader);
}

void Dashboard2Page::readAfresh()
{
    if (!m_ready) {
        delete m_initRead.data();
        detachedHome(init(), "start check");
        return;
    }
    if (m_selectedTab == 1) {
        delete m_pwdReads.data();
        m_pwdLoading = false;
        detachedHome(refreshPasswords(), "password refresh");
        return;
    }
    if (m_archiveLoading) {
        delete m_archiveRead.data();
        m_archiveLoading = false;
        detachedHome(switchArchive(true), "archive mode");
    }
    if (m_reloading) {
        delete m_reloadRead.data();
        m_reloadUnderWay = false;
        m_reloading = false;
        detachedHome(reload(), "reload");
    }
}

namespace {
// The document card that holds the keyboard focus (itself or its star), so
// that a rebuild can give the focus back to the new card of that document.
struct HomeCardFocus {
    QString keyDoc;
    bool onStar = false;
};

HomeCardFocus homeCardFocus(const QWidget *page)
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !page->isAncestorOf(focused))
        return {};
    if (auto *star = qobject_cast<DocCardStar *>(focused))
        if (auto *card = qobject_cast<DocCard *>(star->parentWidget()))
            return {card->keyDoc(), true};
    if (auto *card = qobject_cast<DocCard *>(focused))
        return {card->keyDoc(), false};
    return {};
}

// Once the rebuilt tab is laid out, its card of the same document takes the
// focus back.
void restoreHomeCardFocus(QWidget *tab, const HomeCardFocus &focus)
{
    auto *view = qobject_cast<DocumentsTabView *>(tab);
    if (!view || focus.keyDoc.isEmpty())
        return;
    QPointer<DocumentsTabView> guard(view);
    QMetaObject::invokeMethod(
        view,
        [guard, focus] {
            if (!guard || !guard->grid())
                return;
            guard->grid()->updateVisible();
            if (auto *card = qobject_cast<DocCard *>(guard->grid()->item(focus.keyDoc)))
                card->takeFocus(focus.onStar);
        },
        Qt::QueuedConnection);
}
} // namespace

void Dashboard2Page::refresh()
{
    m_refresh.cancel();
    if (m_ready && m_scroll)
        rebuildContent();
}

void Dashboard2Page::rebuildContent()
{
    // The hero and the selected tab's content, rebuilt from the state and the
    // store; the search texts, the scroll position and the focus stay. The
    // hero's panel stays while the layout keeps its kind: its backdrop keeps
    // the frame it composed, and only what the panel holds is made again.
    const bool docFocus = m_docSearch->hasFocus();
    const bool pwdFocus = m_pwdSearch->hasFocus();
    const HomeCardFocus cardFocus = homeCardFocus(this);
    const int scrollY = m_scroll->verticalScrollBar()->value();
    keepSearchFields();
    parkSlowNote();

    if (m_heroPanel && m_contentColumn && m_tab && m_heroCompact == m_compact) {
        fillHero(m_heroPanel, int(store().docs().size()), m_compact);
        replaceTab(false);
        m_scroll->verticalScrollBar()->setValue(scrollY);
    } else {
        auto *inner = new QWidget;
        inner->setObjectName(QStringLiteral("homeColumn"));
        QWidget *outer = centredColumn(inner, maxContentWidth, QStringLiteral("homeContent"));
        m_contentColumn = new QVBoxLayout(inner);
        m_contentColumn->setContentsMargins(0, 0, 0, 0);
        m_contentColumn->setSpacing(0);
        m_hero = hero(int(store().docs().size()), m_compact);
        m_contentColumn->addWidget(m_hero);
        m_tab = newTab();
        m_contentColumn->addWidget(m_tab, 1);
        m_tabRefresh.cancel();
        if (auto *docs = qobject_cast<DocumentsTabView *>(m_tab)) {
            m_docsView = docs;
            m_docsViewInputs = docsTabInputs();
        }

        delete m_scroll->takeWidget();
        showListContent(m_scroll, outer, scrollY);
    }
    if (docFocus && m_docField)
        m_docSearch->setFocus(Qt::OtherFocusReason);
    else if (pwdFocus && m_pwdField)
        m_pwdSearch->setFocus(Qt::OtherFocusReason);
    restoreHomeCardFocus(m_tab, cardFocus);
    placeSlowNote();
}

QWidget *Dashboard2Page::newTab()
{
    if (m_selectedTab == 0)
        return new DocumentsTabView(this, m_compact);
    return new PasswordsTab(this, m_compact);
}

Dashboard2Page::DocsTabInputs Dashboard2Page::docsTabInputs() const
{
    return {m_docsRevision, m_filter, m_sort, m_docQuery, m_archiveLoading, m_reloading, m_compact};
}

void Dashboard2Page::replaceTab(bool rebuild)
{
    m_tabRefresh.cancel();
    // The documents body stays made while the passwords tab shows: back on
    // documents it shows again as it was when nothing it shows changed.
    const bool keptFits = m_selectedTab == 0 && !rebuild && m_docsView && m_docsViewInputs == docsTabInputs();
    if (keptFits && m_tab == m_docsView)
        return;
    parkSlowNote();
    QWidget *old = m_tab;
    QWidget *next = keptFits ? m_docsView.data() : newTab();
    delete m_contentColumn->replaceWidget(old, next);
    m_tab = next;
    m_contentColumn->setStretchFactor(m_tab, 1);
    if (auto *docs = qobject_cast<DocumentsTabView *>(next); docs && docs != m_docsView) {
        if (m_docsView != old)
            delete m_docsView;
        m_docsView = docs;
        m_docsViewInputs = docsTabInputs();
    }
    if (old == m_docsView)
        old->hide();
    else
        delete old;
    m_tab->show();
    placeSlowNote();
}

void Dashboard2Page::scheduleTabRefresh()
{
    m_tabRefresh.schedule();
}

void Dashboard2Page::refreshTab()
{
    m_tabRefresh.cancel();
    if (!m_ready || !m_contentColumn || !m_tab)
        return;
    const HomeCardFocus cardFocus = homeCardFocus(this);
    replaceTab(true);
    restoreHomeCardFocus(m_tab, cardFocus);
}

QWidget *Dashboard2Page::hero(int documents, bool compact)
{
    auto *panel = new HeroPanel(ambient(), guestPalette(), compact ? 22 : 28);
    const int side = compact ? 16 : 32;
    auto *wrap = new QWidget;
    auto *wrapCol = new QVBoxLayout(wrap);
    wrapCol->setContentsMargins(side, compact ? 12 : 24, side, 0);
    wrapCol->addWidget(panel);
    m_heroPanel = panel;
    m_heroCompact = compact;
    fillHero(panel, documents, compact);
    return wrap;
}

void Dashboard2Page::fillHero(QWidget *panel, int documents, bool compact)
{
    // What the panel held goes, its backdrop stays.
    delete panel->layout();
    for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<GuestBackdrop *>(child))
            delete child;
    const GuestPalette palette = guestPalette();
    auto *col = new QVBoxLayout(panel);
    // Laid out once, when everything is in (below), rather than again for
    // each widget shown.
    col->setEnabled(false);
    col->setContentsMargins(compact ? 18 : 32, compact ? 20 : 30, compact ? 18 : 32, compact ? 18 : 28);
    col->setSpacing(compact ? 12 : 14);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *hello = new ElidedLine(greeting(), guestFont(compact ? 26 : 34, 800, -0.5), Qt::white);
    hello->setObjectName(QStringLiteral("greeting"));
    top->addWidget(hello, 1);
    if (compact) {
        auto *account = new AppAccountButton(palette, 36, [this] { scheduleBuild(); });
        top->addWidget(account, 0, Qt::AlignVCenter);
    }
    col->addLayout(top);

    auto *line = new FlowBox(10, 6);
    line->setTextWraps(true);
    QLabel *count = nullptr;
    if (m_selectedTab == 0) {
        const QString text = store().docsUnread() ? t(QStringLiteral("docs_load_error"))
                                              : counted(QStringLiteral("vault_count"), documents);
        count = whiteLabel(text, guestFont(15, 500), 0.88);
        line->add(count);
        line->add(heroPill(QStringLiteral("lock"), t(QStringLiteral("private_ai"))));
    } else {
        count = whiteLabel(t(QStringLiteral("pwd_hero")), guestFont(15, 500), 0.88);
        line->add(count);
        line->add(heroPill(QStringLiteral("shield"), t(QStringLiteral("pwd_pill"))));
    }
    count->setObjectName(QStringLiteral("heroCount"));
    col->addWidget(line);

    col->addSpacing(4);
    col->addWidget(tabs(compact), 0, compact ? Qt::Alignment() : Qt::AlignLeft);

    if (m_selectedTab == 0) {
        auto *search = new QHBoxLayout;
        search->setSpacing(10);
        m_docField = new HomeSearchField(palette, m_docSearch, t(QStringLiteral("search_hint")),
                                         t(QStringLiteral("clear_search")),
                                         compact ? std::function<void()>([this] { askAi(); }) : nullptr,
                                         t(QStringLiteral("ask_ai")));
        m_docField->setObjectName(QStringLiteral("documentSearchField"));
        m_docField->setClearShown(!m_docQuery.isEmpty());
        search->addWidget(m_docField, 1);
        if (!compact)
            search->addWidget(askAiButton());
        col->addLayout(search);
    } else if (m_keyPresence == KeyPresence::present && m_vaultCount.value_or(0) > 0) {
        m_pwdField = new HomeSearchField(palette, m_pwdSearch, t(QStringLiteral("pwd_search_hint")),
                                         t(QStringLiteral("clear_search")), nullptr, {});
        m_pwdField->setObjectName(QStringLiteral("passwordSearchField"));
        m_pwdField->setClearShown(!m_pwdQuery.isEmpty());
        col->addWidget(m_pwdField);
    }
    // Made while the panel is shown: the new widgets show with it.
    for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden() || !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
    col->setEnabled(true);
    col->activate();
}

QWidget *Dashboard2Page::heroPill(const QString &icon, const QString &text)
{
    return new HomePill(appIcon(icon), text);
}

QWidget *Dashboard2Page::tabs(bool compact)
{
    const GuestPalette palette = guestPalette();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("heroTabs"));
    box->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    struct Seg {
        const char *icon;
        const char *key;
        const char *name;
    };
    const Seg segs[] = {{"description", "documents", "tab_documents"}, {"key", "tab_passwords", "tab_passwords"}};
    for (int i = 0; i < 2; ++i) {
        auto *seg = new HomeTabSegment(palette, appIcon(QString::fromLatin1(segs[i].icon)),
                                       t(QString::fromLatin1(segs[i].key)), m_selectedTab == i,
                                       [this, i] { setTab(i); });
        seg->setObjectName(QString::fromLatin1(segs[i].name));
        row->addWidget(seg, compact ? 1 : 0);
    }
    if (compact)
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The track behind the segments.
    class Track : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                auto *w = static_cast<QWidget *>(watched);
                QPainter p(w);
                p.setRenderHint(QPainter::Antialiasing);
                // Painted again with every frame of the backdrop behind it.
                paintInBands(p, static_cast<QPaintEvent *>(event)->rect(), [w](QPainter &p) {
                    p.setPen(QPen(guestcolor::withOpacity(Qt::white, 0.22), 1));
                    p.setBrush(guestcolor::withOpacity(Qt::white, 0.12));
                    p.drawRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 15, 15);
                });
            }
            return false;
        }
    };
    box->installEventFilter(new Track(box));
    return box;
}

QWidget *Dashboard2Page::askAiButton()
{
    return new HomeAskButton(guestPalette(), t(QStringLiteral("ask_ai")), [this] { askAi(); });
}

QList<QWidget *> Dashboard2Page::banners(const QString &inProgress, bool newDocsAvailable)
{
    Q_UNUSED(inProgress);
    const GuestPalette palette = guestPalette();
    QList<QWidget *> out;
    if (m_filter.archive) {
        auto *b = new HomeBanner(palette, appIcon(QStringLiteral("archive")), palette.accent,
                                 t(QStringLiteral("archive_mode")), t(QStringLiteral("back_to_docs")),
                                 [this] { setArchive(false); });
        b->setObjectName(QStringLiteral("archiveBanner"));
        out.append(b);
    }
    if (newDocsAvailable) {
        auto *b = new HomeBanner(palette, appIcon(QStringLiteral("refresh")), palette.link,
                                 t(QStringLiteral("updates_available")), t(QStringLiteral("reload")),
                                 [this] { detachedHome(reload(), "reload"); });
        b->setObjectName(QStringLiteral("updatesBanner"));
        out.append(b);
    }
    return out;
}

bool Dashboard2Page::showsProcessingCard() const
{
    return store().inProgress() == MemoryDataProvider::kInProgress && !m_filter.archive;
}

// ------------------------------------------------------------------ actions

void Dashboard2Page::onSearchChanged()
{
    const QString query = m_docSearch->text().trimmed().toLower();
    if (query == m_docQuery)
        return;
    m_docQuery = query;
    if (m_docField)
        m_docField->setClearShown(!m_docQuery.isEmpty());
    refreshTab();
}

void Dashboard2Page::onPasswordSearchChanged()
{
    const QString query = m_pwdSearch->text().trimmed().toLower();
    if (query == m_pwdQuery)
        return;
    m_pwdQuery = query;
    if (m_pwdField)
        m_pwdField->setClearShown(!m_pwdQuery.isEmpty());
    refreshTab();
}

void Dashboard2Page::askAi()
{
    const QString q = m_docSearch->text().trimmed();
    if (Navigator *nav = navigator())
        nav->replaceAll(new Ask2Page(q), Transition::fade(250));
}

void Dashboard2Page::setTab(int index)
{
    if (index == m_selectedTab || index < 0 || index > 1)
        return;
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    m_selectedTab = index;
    if (index == 1)
        detachedHome(refreshPasswords(), "password refresh");
    // Rebuilt from the event loop: the tapped segment is part of what goes.
    scheduleRefresh();
    setFocus(Qt::OtherFocusReason);
}

void Dashboard2Page::setArchive(bool on)
{
    detachedHome(switchArchive(on), "archive mode");
}

void Dashboard2Page::focusSearch()
{
    if (m_selectedTab == 0) {
        if (m_docField)
            m_docSearch->setFocus(Qt::ShortcutFocusReason);
    } else if (m_pwdField) {
        m_pwdSearch->setFocus(Qt::ShortcutFocusReason);
    }
}

void Dashboard2Page::keyPressEvent(QKeyEvent *event)
{
    if (isSearchShortcut(event)) {
        focusSearch();
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}

// ------------------------------------------------------------------ start and checks

QCoro::Task<void> Dashboard2Page::init()
{
    QPointer<Dashboard2Page> self(this);
    auto *owner = new QObject(this);
    m_initRead = owner;
    QPointer<QObject> read(owner);
    try {
        const ApiVersionModel config = co_await SystemService(owner).getConfig();
        // Given up ("Try again"): the check made in its place goes on.
        if (!read)
            co_return;
        const bool newer = !config.version.isEmpty() && config.version != constants::appVersion;
        if (newer && (config.needToUpgrade || !store().upgradeSkipped())) {
            // Only a screen still on the stack may replace it.
            if (stillShown(self))
                navigator()->replaceAll(new MaintenancePage(config), Transition::fade(1000));
            co_return;
        }
    } catch (const std::exception &e) {
        qWarning("Dashboard2: config check failed: %s", e.what());
    }
    if (!self || !read)
        co_return;
    delete owner;
    // Home opened with its documents read again (the way back from a job
    // screen) has the stamp and the favourites read by that reload.
    if (!m_readsByReload) {
        detachedHome(self->m_stampChecks->readNow(), "stamp check");
        detachedHome(loadFavorites(this), "favourites");
    }
    m_ready = true;
    build();
}

QCoro::Task<void> Dashboard2Page::checkForUpdates(QObject *owner)
{
    const QString stamp = co_await AppService::repeatedReadOf(owner).getLastDocUpdated();
    store().checkDocStamp(stamp);
}

QCoro::Task<void> Dashboard2Page::loadFavorites(QObject *owner)
{
    try {
        const QPointer<QObject> watched(owner);
        api::ListResult<DocUserFavoriteModel> favorites = co_await AppService(owner).getDocFavoriteByUserChecked();
        // A read dropped with the page brings nothing to keep, and one that
        // failed keeps the stars shown: an empty list would clear them all.
        if (watched && favorites.ok)
            store().setFavorites(std::move(favorites.items));
    } catch (...) {
    }
}

Dashboard2Page *Dashboard2Page::withDocumentsRefresh()
{
    auto *page = new Dashboard2Page(QStringList());
    page->m_readsByReload = true;
    detachedHome(page->refreshDocumentsAfterChange(), "documents refresh");
    return page;
}

QCoro::Task<void> Dashboard2Page::refreshDocumentsAfterChange()
{
    // The read is the page's: it ends when home goes. The marker goes all
    // the same, as the documents refresh clears it whatever it brought.
    co_await reload(true);
    store().setInProgress(QString());
}

QCoro::Task<void> Dashboard2Page::reload(bool quiet)
{
    if (m_reloadUnderWay) {
        // The read under way stands for this one; one asked by the member
        // (the notice's action, a pull) shows its loader from now on.
        if (!quiet && !m_reloading) {
            m_reloading = true;
            scheduleRefresh();
        }
        co_return;
    }
    // The reads are this reload's: given up ("Try again") or with the page
    // gone, they are dropped, and the reload ends without a word, leaving
    // the state to the one made in its place.
    auto *owner = new QObject(this);
    m_reloadRead = owner;
    QPointer<QObject> read(owner);
    m_reloadUnderWay = true;
    m_reloading = !quiet;
    scheduleRefresh();
    try {
        AppService service(owner);
        // Without a connection every list would come back empty and replace
        // what the member sees with an empty vault: keep it and say why.
        if (const QString offline = co_await service.offlineText(); !offline.isEmpty()) {
            if (read) {
                delete owner;
                displayErrorMessage(offline);
                m_reloading = false;
                m_reloadUnderWay = false;
                scheduleRefresh();
            }
            co_return;
        }
        // A list that cannot be read keeps what is shown, and the notice
        // says why.
        if (!read)
            co_return;
        QString failure;
        // The stamp first: the documents read after it are at least as new,
        // and a document's save finds them kept with it.
        AppService::StampedDocs stamped = co_await service.getStampThenDocs();
        api::ListResult<DocModel> docs = std::move(stamped.docs);
        // A read dropped with the screen (it closed meanwhile) or given up is
        // no failure of the service: nothing is recorded for it.
        if (docs.ok) {
            store().setDocs(std::move(docs.items));
            if (read)
                store().takeDocStamp(stamped.stamp);
        } else if (read) {
            failure = docs.message;
            store().setDocsFailed(docs.message);
        }
        if (!read)
            co_return;
        api::ListResult<TaskModel> tasks = co_await service.getTasksChecked();
        if (tasks.ok) {
            store().setTaks(std::move(tasks.items));
        } else if (read) {
            if (failure.isEmpty())
                failure = tasks.message;
            store().setTasksFailed(tasks.message);
        }
        if (!read)
            co_return;
        co_await loadFavorites(owner);
        if (!read)
            co_return;
        if (m_filter.archive) {
            api::ListResult<DocModel> archived = co_await service.getDocsArchivedChecked();
            if (!read)
                co_return;
            if (archived.ok) {
                m_archivedDocs = std::move(archived.items);
                documentsChanged();
            } else if (failure.isEmpty()) {
                failure = archived.message;
            }
        }
        if (!failure.isEmpty())
            displayErrorMessage(failure);
    } catch (const std::exception &e) {
        if (read)
            displayErrorMessage(QString::fromUtf8(e.what()));
    }
    if (!read)
        co_return;
    delete owner;
    m_reloading = false;
    m_reloadUnderWay = false;
    scheduleRefresh();
}
