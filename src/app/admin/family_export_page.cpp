/*
 * Trades a download code for a list of files and saves them one at a time into the user's folder.
 * The page has two steps, and redraw picks between them by whether m_items is empty: verify fills
 * that list, and from then on the file tiles replace the code field. State lives in the members,
 * and redraw rebuilds the widgets from it, so a change of state comes first and redraw after it.
 * While a file streams, showProgress updates the tile in place instead. The coroutines hold the
 * page through a QPointer and test it after a co_await, because the page may be gone by then.
 */
#include "app/admin/family_export_page.h"

#include "app/admin/settings_widgets.h"
#include "app/pwd/pwd_screen_kit.h"
#include "app/pwd/pwd_widgets.h"
#include "guest/guest_ui/guest_card.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_or_divider.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "helpers/download_files.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/clipboard.h"
#include "services/link_launcher.h"
#include "services/media_stream.h"
#include "services/user_folders.h"
#include "ui_base/detached_task.h"
#include "ui_base/ui_helpers.h"
#include "widgets/kept_focus.h"
#include "widgets/list_screen.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Click handlers cannot co_await, so they hand the page's coroutines to this starter with a short
// text naming the work.
constexpr DetachedStarter exportTasks{"FamilyExport"};

QString et(const char *key) { return FamilyExportPage::t(QString::fromLatin1(key)); }

// Letters A-Z, a-z and digits 0-9 only.
QString lettersAndDigits(const QString &text)
{
    // The test is on ASCII ranges, so an accented letter is dropped like a blank or a dash. What
    // is left keeps its length when it is turned to upper case, which the limit of eight
    // characters in paste and in the code field relies on.
    QString out;
    for (const QChar c : text)
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            out += c;
    return out;
}

// A progress bar 6 high with rounded ends: the fraction, or a running
// indicator while the fraction is unknown (negative). The indicator moves
// only while the bar is shown.
class ExportProgressBar : public QWidget {
public:
    ExportProgressBar(const GuestPalette &palette, double fraction) : m_palette(palette), m_fraction(fraction)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_timer.setInterval(33);
        // One step every 33 ms and 60 steps a round make a sweep of about two seconds. A minimized
        // window skips the step but keeps the timer, so the movement goes on when the window comes
        // back.
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            if (window()->isMinimized())
                return;
            m_phase = (m_phase + 1) % 60;
            update();
        });
    }
    bool isRunning() const { return m_fraction < 0; }
    // Neither starts nor stops the timer, so a bar keeps the kind it was built with. showProgress
    // calls this only with a known fraction on a bar that already shows one; for a change of kind
    // the page is redrawn with a new bar.
    void setFraction(double fraction)
    {
        m_fraction = fraction;
        update();
    }

protected:
    void showEvent(QShowEvent *) override
    {
        if (isRunning())
            m_timer.start();
    }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF track(rect());
        p.setBrush(guestcolor::withOpacity(m_palette.textMuted, 0.2));
        p.drawRoundedRect(track, 3, 3);
        p.setBrush(m_palette.accent);
        if (m_fraction >= 0) {
            p.drawRoundedRect(QRectF(0, 0, track.width() * m_fraction, track.height()), 3, 3);
        } else {
            const qreal w = track.width() * 0.3;
            // The block enters from beyond the left edge and leaves at the right. With a track 200
            // wide, w is 60: phase 0 gives x = -60, phase 30 gives 70 and phase 59 about 196. The
            // jump back to phase 0 happens while almost nothing of the block is visible, and the
            // clip keeps it inside the track.
            const qreal x = (track.width() + w) * m_phase / 60.0 - w;
            p.setClipRect(track);
            p.drawRoundedRect(QRectF(x, 0, w, track.height()), 3, 3);
        }
    }

private:
    GuestPalette m_palette;
    double m_fraction;
    int m_phase = 0;
    QTimer m_timer;
};

} // namespace

FamilyExportPage::FamilyExportPage(QWidget *parent) : Page(parent)
{
    setObjectName(QStringLiteral("FamilyExportPage"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    const GuestPalette palette = guestPalette();
    auto *bar = new QWidget;
    // While a file is downloading, back does not pop the page but leads to the question in
    // askLeave, since leaving ends the download.
    pwdTopBar(bar, et("title"), [this] {
        if (isBusy()) {
            backRefused();
            return;
        }
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    if (auto *back = bar->findChild<GuestIconButton *>(QStringLiteral("back")))
        back->setTooltipText(et("back"));
    m_layout->addWidget(bar);
    m_layout->addWidget(guestRule(palette.line));
    // With no valid time stored, the first progress report is painted at once instead of waiting
    // out the 200 ms interval in download.
    m_lastPaint.invalidate();
    redraw();
}

FamilyExportPage::~FamilyExportPage()
{
    // A download under way stops; its partial file goes with it.
    if (m_client)
        m_client->stop();
}

bool FamilyExportPage::isBusy() const
{
    // Derived from the tiles' statuses, with no flag of its own to keep in step. An item stays in
    // downloading while its link is being renewed, so the page counts as busy then too.
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const ZipItem &item) { return item.status == ZipStatus::downloading; });
}

// ---- texts ----

QString FamilyExportPage::safeFileName(const QString &name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    static const QString fallback = QStringLiteral("Hearthbox_export.zip");
    QString s;
    s.reserve(name.size());
    // Each control character, path separator or character that Windows forbids becomes one
    // underscore: "a/b:c.zip" gives "a_b_c.zip". No separator is left that could lead to another
    // folder.
    for (const QChar c : name)
        s += (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c)) ? QChar(u'_') : c;
    s = s.trimmed();
    // Windows drops final dots and blanks from a name.
    while (!s.isEmpty() && (s.endsWith(u'.') || s.back().isSpace()))
        s.chop(1);
    // A name made only of dots and blanks, such as "..", ends up empty here and takes the
    // fallback.
    if (s.isEmpty())
        return fallback;
    // A device name of Windows, with any extension, names no file.
    static const QStringList devices = [] {
        QStringList d{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL"),
                      QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
        for (int i = 1; i <= 9; ++i)
            d << QStringLiteral("COM%1").arg(i) << QStringLiteral("LPT%1").arg(i);
        return d;
    }();
    // Only the part before the first dot is compared, in upper case: "con.tar.zip" gives "CON" and
    // becomes "_con.tar.zip".
    if (devices.contains(s.section(u'.', 0, 0).trimmed().toUpper()))
        s.prepend(u'_');
    // Shortening comes after the underscore is added, because that underscore counts towards the
    // limit too. The last check accepts the name only if plainFileName leaves it unchanged;
    // otherwise the fallback is used.
    s = shortenedFileName(s);
    return downloads::plainFileName(s) == s ? s : fallback;
}

QString FamilyExportPage::shortenedFileName(const QString &name)
{
    // File systems take a name of at most 255 bytes (in UTF-8 on Linux and
    // macOS; Windows counts 255 UTF-16 units, never more than the bytes).
    constexpr qsizetype maxBytes = 255;
    if (name.toUtf8().size() <= maxBytes)
        return name;
    // A short extension is kept; the stem gives way, whole characters at a time.
    const qsizetype dot = name.lastIndexOf(u'.');
    // An extension counts as short up to 16 UTF-16 units including its dot; a longer tail is cut
    // like the rest of the stem. A dot in first place starts no extension, so such a name is all
    // stem.
    const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - extension.size());
    // Room is counted in UTF-8 bytes. With ".zip" it is 255 - 4 = 251: a stem of 300 "a" keeps 251
    // of them, while a stem of 300 "é", two bytes each, keeps 125 and makes a name of 254 bytes.
    qsizetype room = maxBytes - extension.toUtf8().size();
    QString kept;
    for (qsizetype i = 0; i < stem.size();) {
        // A surrogate pair is one character in two units. It is measured and copied as a whole,
        // because half a pair has no valid UTF-8 form.
        const qsizetype width = stem.at(i).isHighSurrogate() && i + 1 < stem.size() ? 2 : 1;
        const qsizetype bytes = stem.mid(i, width).toUtf8().size();
        if (bytes > room)
            break;
        kept += stem.mid(i, width);
        room -= bytes;
        i += width;
    }
    // Windows drops final dots and blanks.
    while (!kept.isEmpty() && (kept.endsWith(u'.') || kept.back().isSpace()))
        kept.chop(1);
    return kept + extension;
}

// Writes a size in units of 1024 * 1024 bytes, with one decimal below ten units and none from
// there on: 1,572,864 bytes give "1.5 MB" and 10,485,760 give "10 MB". French uses "Mo".
// QString::number writes a decimal point in every language.
QString FamilyExportPage::size(qint64 bytes)
{
    constexpr qint64 mib = 1024 * 1024;
    const double value = double(bytes) / mib;
    const QString unit = MemoryDataProvider::instance().language() == QLatin1String("fr") ? QStringLiteral("Mo")
                                                                                         : QStringLiteral("MB");
    return QString::number(value, 'f', bytes < 10 * mib ? 1 : 0) + QLatin1Char(' ') + unit;
}

// ---- layout ----

void FamilyExportPage::redraw()
{
    // Rebuilds everything under the top bar from the members. Focus, scroll position, typed text
    // and caret are read from the old widgets first, because hiding the old scroll area can move
    // the focus and codeStep needs m_typed to fill the new field.
    ++m_redraws;
    const QWidget *focused = focusWidget();
    const KeptFocus kept = KeptFocus::of(m_scroll);
    const int scrollY = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    const bool fieldFocused = m_field && focused && m_field->isAncestorOf(focused);
    int caret = -1;
    if (m_field) {
        m_typed = m_field->text();
        caret = m_field->lineEdit()->cursorPosition();
    }
    if (m_scroll) {
        m_scroll->hide();
        // Deletion is deferred because redraw can run inside a click handler of a button in this
        // very area. Until then the area is hidden and takes no room in the layout.
        m_scroll->deleteLater();
    }
    const GuestPalette palette = guestPalette();
    m_scroll = listScrollArea(QStringLiteral("exportScroll"), palette);
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(16, 20, 16, 32);
    // Both builders also set m_field, codeStep to the new field and filesStep to null. The lines
    // below that use m_field depend on this call having run.
    col->addWidget(m_items.isEmpty() ? codeStep() : filesStep());
    col->addStretch(1);
    showListContent(m_scroll, centredColumn(column, 560, QStringLiteral("exportColumn")), scrollY);
    m_layout->addWidget(m_scroll, 1);
    m_scroll->show();
    // While the code is asked for, the page's keys go to its field: it
    // opens with the focus there.
    setFocusProxy(m_field);
    // The caret is set after the text and limited to its length, since the field may hold fewer
    // characters than before.
    if (m_field && caret >= 0)
        m_field->lineEdit()->setCursorPosition(std::min(caret, int(m_field->text().size())));
    if (fieldFocused && m_field)
        m_field->lineEdit()->setFocus(Qt::OtherFocusReason);
    else
        kept.restoreIn(m_scroll);
}

QWidget *FamilyExportPage::codeStep()
{
    const GuestPalette palette = guestPalette();
    auto *card = new GuestCard(palette, 16);
    card->setObjectName(QStringLiteral("codeStep"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(16);
    auto *head = new QHBoxLayout;
    head->setSpacing(14);
    head->addWidget(new GuestIconBadge(palette, guestIcon(QStringLiteral("key"))), 0, Qt::AlignTop);
    head->addWidget(guestTextLabel(et("code_intro"), guestFont(14.5, 400), palette.text), 1);
    col->addLayout(head);

    // The callbacks hold the page weakly, so one that runs after the page is gone does nothing.
    QPointer<FamilyExportPage> self(this);
    auto *pasteButton = new GuestIconButton(palette, guestIcon(QStringLiteral("paste")), 20, palette.link, 36,
                                            et("paste"), [self] {
                                                if (self)
                                                    self->paste();
                                            });
    pasteButton->setObjectName(QStringLiteral("paste"));
    pasteButton->setAccessibleName(et("paste"));
    GuestFieldOptions options;
    options.icon = settingsIcon(QStringLiteral("pin"));
    options.hint = QStringLiteral("ABCD2345");
    options.monospace = true;
    options.errorText = m_codeError;
    options.textCapitalization = GuestCapitalization::characters;
    options.textInputAction = GuestInputAction::done;
    // The filter stands before the length limit so that blanks and dashes in a typed code do not
    // use up the eight places.
    options.inputFormatters = {[](const QString &, const QString &next) { return lettersAndDigits(next); },
                               guestLengthLimit(8),
                               [](const QString &, const QString &next) { return next.toUpper(); }};
    options.onChanged = [self](const QString &text) {
        if (!self)
            return;
        self->m_typed = text;
        // Typing clears the error on the existing field without a redraw, so focus and caret are
        // not disturbed.
        if (self->m_codeError) {
            self->m_codeError.reset();
            if (self->m_field)
                self->m_field->setErrorText(std::nullopt);
        }
    };
    options.onSubmitted = [self](const QString &) {
        if (self)
            exportTasks(self->verify(), "code check");
    };
    options.trailing = pasteButton;
    m_field = new GuestField(palette, et("code_label"), options);
    m_field->setObjectName(QStringLiteral("code"));
    m_field->setText(m_typed);
    col->addWidget(m_field);

    auto *verifyButton = new GuestPrimaryButton(palette, et("verify"), [self] {
        if (self)
            exportTasks(self->verify(), "code check");
    });
    verifyButton->setObjectName(QStringLiteral("verify"));
    verifyButton->setAccessibleName(et("verify"));
    verifyButton->setButtonIcon(guestIcon(QStringLiteral("arrow_forward")));
    // verify sets m_verifying before its redraw, which is how the new button comes up busy during
    // the check.
    verifyButton->setBusy(m_verifying);
    col->addWidget(verifyButton);
    return card;
}

QWidget *FamilyExportPage::filesStep()
{
    const GuestPalette palette = guestPalette();
    // The code field goes with the old scroll area. Clearing the pointer keeps redraw, paste and
    // verify from using it, and makes redraw clear the page's focus proxy.
    m_field = nullptr;
    auto *step = new QWidget;
    step->setObjectName(QStringLiteral("filesStep"));
    auto *col = new QVBoxLayout(step);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto *card = new GuestCard(palette, 16);
    auto *head = new QHBoxLayout(card);
    head->setContentsMargins(20, 20, 20, 20);
    head->setSpacing(14);
    head->addWidget(new GuestIconBadge(palette, settingsIcon(QStringLiteral("inventory"))), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(guestTextLabel(et("files_ready"), guestFont(17, 750), palette.text));
    texts->addWidget(guestTextLabel(et("files_intro"), guestFont(14, 400), palette.textMuted));
    head->addLayout(texts, 1);
    col->addWidget(card);
    for (int i = 0; i < m_items.size(); ++i)
        col->addWidget(fileTile(i));
    return step;
}

QWidget *FamilyExportPage::fileTile(int index)
{
    const GuestPalette palette = guestPalette();
    const ZipItem &item = m_items[index];
    const bool done = item.status == ZipStatus::done;
    auto *tile = new GuestCard(palette.card, done ? guestcolor::withOpacity(palette.accent, 0.45) : palette.line, 14);
    tile->setObjectName(QStringLiteral("file_%1").arg(index));
    tile->setAccessibleName(item.zipName);
    auto *col = new QVBoxLayout(tile);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(done ? new GuestTintedIcon(settingsIcon(QStringLiteral("done")), 22, palette.accent)
                        : new GuestTintedIcon(settingsIcon(QStringLiteral("folder_zip")), 22, palette.textMuted));
    QLabel *name = guestTextLabel(item.zipName, guestFont(13.5, 600), palette.text);
    name->setObjectName(QStringLiteral("zipName"));
    QFont mono = name->font();
    mono.setFamilies({QStringLiteral("monospace")});
    mono.setStyleHint(QFont::Monospace);
    name->setFont(mono);
    // At most two lines.
    name->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 2 + 2);
    row->addWidget(name, 1);

    // One download at a time: the other tiles' buttons are off meanwhile;
    // the running one's stays on (the focus stays on it) and does nothing.
    const bool running = item.status == ZipStatus::downloading;
    // All tiles are rebuilt together, so the start or end of one download switches the other
    // buttons off or on in the same redraw.
    const bool enabled = running || !isBusy();
    QPointer<FamilyExportPage> self(this);
    const QString label = running ? et("downloading") : done ? et("downloaded") : et("download");
    auto *button = new GuestSecondaryButton(palette, settingsIcon(done ? QStringLiteral("done") : QStringLiteral("download")),
                                            label, [self, index] {
                                                // The running tile's button stays enabled, so the
                                                // click itself has to test isBusy to do nothing
                                                // during a download.
                                                if (self && !self->isBusy())
                                                    exportTasks(self->downloadTapped(index), "download");
                                            });
    button->setObjectName(QStringLiteral("download"));
    button->setAccessibleName(label + QStringLiteral(" ") + item.zipName);
    button->setEnabled(enabled);
    if (!enabled || running) {
        auto *dim = new QGraphicsOpacityEffect(button);
        dim->setOpacity(0.5);
        button->setGraphicsEffect(dim);
    }
    row->addWidget(button, 0, Qt::AlignVCenter);
    col->addLayout(row);

    if (item.status == ZipStatus::downloading) {
        // A total below 1 means the length is unknown: -1 selects the moving bar and the division
        // by zero is avoided. The clamp covers a received count above the announced total.
        const double fraction = item.total >= 1 ? std::clamp(double(item.received) / item.total, 0.0, 1.0) : -1;
        auto *bar = new ExportProgressBar(palette, fraction);
        bar->setObjectName(QStringLiteral("progress"));
        bar->setProperty("running", bar->isRunning());
        col->addWidget(bar);
        // The kit's face draws its digits at one width, so the line does not jitter.
        QLabel *progress = guestTextLabel(QString(), guestFont(13, 500), palette.textMuted);
        progress->setObjectName(QStringLiteral("progressText"));
        col->addWidget(progress);
        // These two pointers lead to the widgets of the one running tile, and showProgress writes
        // through them. They are set before the call below, which fills the label that was created
        // empty.
        m_progressBar = bar;
        m_progressText = progress;
        showProgress(index);
    } else if (done) {
        auto *saved = new QHBoxLayout;
        QLabel *savedText = guestTextLabel(et("saved_downloads"), guestFont(13, 400), palette.textMuted);
        savedText->setObjectName(QStringLiteral("saved"));
        saved->addWidget(savedText, 1);
        const QString path = item.savedPath;
        auto *open = new GuestLinkButton(palette, et("open_folder"), [self, path] {
            if (self)
                self->openFolder(path);
        }, settingsIcon(QStringLiteral("folder")), true);
        open->setObjectName(QStringLiteral("openFolder"));
        open->setAccessibleName(et("open_folder"));
        saved->addWidget(open, 0, Qt::AlignVCenter);
        col->addLayout(saved);
    } else if (item.status == ZipStatus::error) {
        QLabel *failed = guestTextLabel(et("download_error"), guestFont(13, 600), palette.error);
        failed->setObjectName(QStringLiteral("failed"));
        col->addWidget(failed);
    }
    return tile;
}

// ---- the code ----

void FamilyExportPage::paste()
{
    // Cleans the clipboard text as the field does: "ab-cd 2345" gives "abcd2345", then "ABCD2345".
    // Separators go before the cut to eight; cutting first would lose the last two digits. A
    // clipboard without a usable character leaves the field and its error as they are.
    const QString text = lettersAndDigits(Clipboard::instance().text()).toUpper().left(8);
    if (text.isEmpty() || !m_field)
        return;
    m_typed = text;
    m_field->setText(text);
    m_field->lineEdit()->setCursorPosition(int(text.size()));
    m_codeError.reset();
    m_field->setErrorText(std::nullopt);
}

QCoro::Task<void> FamilyExportPage::verify()
{
    // Enter and the button both start this method, so a second start during a check ends here,
    // without a signal.
    if (m_verifying)
        co_return;
    const QString code = (m_field ? m_field->text() : m_typed).trimmed().toUpper();
    // The check ends with the page.
    AppService app(this);
    // An empty code sends no request; the message appears at the field and verifyFinished is still
    // emitted.
    if (code.isEmpty()) {
        m_codeError = app.translate(QStringLiteral("[MSG154]"));
        redraw();
        emit verifyFinished();
        co_return;
    }
    QPointer<FamilyExportPage> self(this);
    // Set before the redraw so that the button is drawn busy, and cleared after the answer before
    // the next redraw. The code was read beforehand, so typing during the check does not change
    // what is sent.
    m_verifying = true;
    m_codeError.reset();
    redraw();
    const RequestFamilyZipFiles answer = co_await app.checkRequestFamilyCode(code);
    if (!self)
        co_return;
    m_verifying = false;
    // Success needs at least one file. An answer without error but with an empty list is shown as
    // a failure, with its own message or, if that is empty, [MSG155].
    if (!answer.error && !answer.lstZipFiles.isEmpty()) {
        // The accepted code is kept because renewLinks sends it again to get fresh addresses.
        // Filling m_items is what makes the redraw below switch to the file tiles.
        m_code = code;
        for (const RequestFamilyZipFile &file : answer.lstZipFiles)
            m_items.append(ZipItem{file.zipName, file.url, ZipStatus::idle, 0, 0, QString()});
    } else {
        m_codeError = answer.message.isEmpty() ? app.translate(QStringLiteral("[MSG155]")) : answer.message;
    }
    redraw();
    emit verifyFinished();
}

// ---- downloads ----

QCoro::Task<bool> FamilyExportPage::download(int index, bool canRenew)
{
    if (index < 0 || index >= m_items.size())
        co_return false;
    // Only other items block the start. The item itself may already be in downloading, as it is
    // when the call comes from the retry after a renewal.
    for (int i = 0; i < m_items.size(); ++i)
        if (i != index && m_items[i].status == ZipStatus::downloading)
            co_return false;
    QPointer<FamilyExportPage> self(this);
    m_items[index].status = ZipStatus::downloading;
    m_items[index].received = 0;
    m_items[index].total = 0;
    // The total is still 0 here, so the tile opens with the moving bar until a length is reported.
    redraw();

    // Documents stands in when no Downloads folder is known; if both are empty, the condition
    // below fails and no request is sent.
    QString folder = UserFolders::instance().downloads();
    if (folder.isEmpty())
        folder = UserFolders::instance().documents();
    const QString fileName = safeFileName(m_items[index].zipName);
    const QString target = QDir(folder).filePath(fileName);
    bool ok = false;
    bool renewed = false;
    auto *control = new media::StreamControl;
    m_client = control;
    media::Streamed result;
    // The folder is created if needed, and the last test makes sure the file would lie directly in
    // it and not elsewhere through its name.
    if (!folder.isEmpty() && QDir().mkpath(folder) && QFileInfo(target).dir() == QDir(folder)) {
        result = co_await media::streamToFile(
            QUrl(m_items[index].url), target,
            [self, index](qint64 received, qint64 total) {
                if (!self || index >= self->m_items.size())
                    return;
                ZipItem &item = self->m_items[index];
                // The counts are stored at each report and only the painting is limited to once in
                // 200 ms, so a redraw for another reason still shows the latest figures.
                item.received = received;
                item.total = total;
                // The tile's bar and line follow in place; the page is drawn
                // again only when the bar changes kind (a length learnt late).
                if (!self->m_lastPaint.isValid() || self->m_lastPaint.elapsed() > 200) {
                    self->m_lastPaint.start();
                    if (!self->showProgress(index))
                        self->redraw();
                }
            },
            control);
    } else {
        result.errorText = QStringLiteral("No folder to save in.");
    }
    const bool stopped = result.stopped;
    // The pointer is cleared only if it still names this download's control. The control has no
    // parent, so it is released below before the early return, even when the page is gone.
    if (self && m_client == control)
        m_client = nullptr;
    control->deleteLater();
    // A stop comes from askLeave or the destructor, both of which end the page. The item's status
    // is therefore left alone, and neither a redraw nor a signal follows.
    if (!self || stopped)
        co_return false;

    // A 401 or 403 is taken as a link that no longer works. The links are renewed and the file is
    // tried again with canRenew false, so a second refusal ends as an error instead of looping.
    if ((result.status == 401 || result.status == 403) && canRenew) {
        renewed = co_await renewLinks();
        if (!self)
            co_return false;
        if (renewed) {
            ok = co_await download(index, false);
            // The inner call has already set the status, redrawn and emitted downloadFinished.
            // Going on from here would report the same download twice.
            co_return ok;
        }
    } else {
        ok = result.saved;
    }
    if (!self)
        co_return false;
    ZipItem &item = m_items[index];
    if (ok) {
        item.status = ZipStatus::done;
        item.savedPath = target;
    } else {
        // The technical reason goes to the log, while the user sees the same general text in the
        // message and on the tile.
        if (!result.errorText.isEmpty())
            qWarning("FamilyExport: the download failed (status %d): %s", result.status, qPrintable(result.errorText));
        item.status = ZipStatus::error;
        displayErrorMessage(et("download_error"));
    }
    redraw();
    emit downloadFinished(index);
    co_return ok;
}

QCoro::Task<void> FamilyExportPage::downloadTapped(int index)
{
    co_await download(index);
}

// Asks for the file list again with the accepted code and copies the new addresses into the
// existing items. They are matched by name, so the order of the answer does not matter and tiles
// keep their index and status. True means the check gave no error, not that a particular address
// changed.
QCoro::Task<bool> FamilyExportPage::renewLinks()
{
    if (m_code.isEmpty())
        co_return false;
    QPointer<FamilyExportPage> self(this);
    const RequestFamilyZipFiles answer = co_await AppService(this).checkRequestFamilyCode(m_code);
    if (!self || answer.error)
        co_return false;
    for (const RequestFamilyZipFile &file : answer.lstZipFiles) {
        for (ZipItem &item : m_items) {
            if (item.zipName == file.zipName) {
                item.url = file.url;
                break;
            }
        }
    }
    co_return true;
}

// Updates the running tile in place and returns false when it cannot: the widgets are gone, the
// index is out of range, or the bar is of the other kind. The caller in download then redraws.
bool FamilyExportPage::showProgress(int index)
{
    auto *bar = static_cast<ExportProgressBar *>(m_progressBar.data());
    if (!bar || !m_progressText || index < 0 || index >= m_items.size())
        return false;
    const ZipItem &item = m_items[index];
    const bool known = item.total >= 1;
    // Equal values mean a mismatch: a known length on a moving bar, or an unknown length on a bar
    // with a fraction.
    if (known == bar->isRunning())
        return false;
    const double fraction = known ? std::clamp(double(item.received) / item.total, 0.0, 1.0) : -1;
    if (known)
        bar->setFraction(fraction);
    QString line = et("downloading") + QLatin1Char(' ');
    // With 4,718,592 of 10,485,760 bytes the English line reads "Downloading… 45 % · 4.5 MB / 10
    // MB".
    if (known)
        line += QString::number(qRound(fraction * 100)) + QStringLiteral(" % · ") + size(item.received) +
                QStringLiteral(" / ") + size(item.total);
    else
        line += size(item.received);
    m_progressText->setText(line);
    return true;
}

void FamilyExportPage::backRefused()
{
    // Pressing back again while the question is open does not open a second one.
    if (!m_asking)
        exportTasks(askLeave(), "leave question");
}

QCoro::Task<void> FamilyExportPage::askLeave()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || !isBusy())
        co_return;
    QString file;
    for (const ZipItem &item : std::as_const(m_items))
        if (item.status == ZipStatus::downloading)
            file = item.zipName;
    QPointer<FamilyExportPage> self(this);
    QPointer<Navigator> navigator(nav);
    // Set before the wait and cleared as soon as the dialog closes, whatever the answer, so that
    // the question can be asked again later.
    m_asking = true;
    auto *question = new PwdQuestion(guestPalette(), et("leave_title"),
                                     et("leave_message").replace(QStringLiteral("{file}"), file),
                                     et("keep_downloading"), et("stop_and_leave"));
    question->setObjectName(QStringLiteral("leaveQuestion"));
    DialogOptions options;
    options.maxWidth = 440;
    options.background = guestPalette().card;
    const std::optional<bool> leave = co_await nav->showDialog<bool>(question, options);
    if (!self)
        co_return;
    m_asking = false;
    // Closing the dialog without an answer counts as staying. The download may also have ended
    // meanwhile: the page then still leaves on request, with nothing to stop. As pop takes the top
    // page, this one has to be on top.
    if (!leave.value_or(false) || !navigator || !navigator->isOnTop(self))
        co_return;
    // The download stops with the page; its partial file goes with it.
    if (m_client)
        m_client->stop();
    navigator->pop();
}

void FamilyExportPage::openFolder(const QString &path)
{
    // Failures are silent.
    const QString folder = QFileInfo(path).absolutePath();
    if (!folder.isEmpty())
        LinkLauncher::instance().launch(QUrl::fromLocalFile(folder));
}

void FamilyExportPage::paintEvent(QPaintEvent *)
{
    // The page stands on the design's background wherever it is shown.
    QPainter(this).fillRect(rect(), guestPalette().background);
}
