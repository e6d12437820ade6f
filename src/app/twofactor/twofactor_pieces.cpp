/*
 * Turns the set-up screens' label texts into lists of lines, formats the secret and the recovery
 * code, and holds the shared parts that count down, collect and check a six-digit code. The text
 * functions keep no state and work on their arguments alone. A code travels from the boxes into
 * CodeEntry, which keeps its text and error while boxes are built and dropped, and on to
 * checkCode, which sends it and sorts the answer into taken, refused, failed or lost. The
 * countdown rows share one clock, so replacing it moves them together, and they tick while they
 * can be seen.
 */
#include "app/twofactor/twofactor_pieces.h"

#include "app/twofactor/twofactor_labels.h"
#include "guest/guest_ui/guest_otp_input.h"
#include "guest/guest_ui/guest_style.h"
#include "services/local_clock.h"
#include "ui_base/shared_icon.h"
#include "ui_base/ui_helpers.h"

#include <QEvent>
#include <QFile>
#include <QPainter>
#include <QTimer>

#include <cmath>

// Outside the namespace: the resource's initialiser is a global function.
static void initTwofactorIcons()
{
    // Registers the compiled-in icons by hand: from a static library the linker may drop their
    // automatic registration, and the ":/twofactor" paths would then not be found.
    Q_INIT_RESOURCE(twofactor_icons);
}

namespace twofactor {

namespace {
constexpr QChar kWarningSign(0x26A0);
// An invisible character that asks for the emoji form of the sign before it. Trimming does not
// remove it, so it has to be skipped by name.
constexpr QChar kVariationSelector(0xFE0F);
constexpr qint64 kWindowSeconds = 30;
// Counted without the dash, so a full code is nine characters long on screen.
constexpr int kRecoveryChars = 8;

std::shared_ptr<LocalClock> &sharedClock()
{
    // Built on first use, so it does not depend on the start-up order of globals. The reference
    // lets setClock swap the pointer itself.
    static std::shared_ptr<LocalClock> clock = std::make_shared<SystemLocalClock>();
    return clock;
}

bool isAppLine(const QString &line)
{
    // The colon is needed as well as the word: appName and appDescription split the line there,
    // and a sentence that merely mentions an authenticator has to stay ordinary text.
    return line.contains(QStringLiteral("Authenticator")) && line.contains(QLatin1Char(':'));
}

bool isOptionLine(const QString &line)
{
    return line.startsWith(QStringLiteral("Option")) || line.startsWith(QStringLiteral("Opción"));
}

QString noConnectionText()
{
    return AuthService().translate(QStringLiteral("[NO_INTERNET]"));
}

QString withoutWarningSign(const QString &line)
{
    // Starts past the sign, so the caller must have checked that the line begins with it. For
    // sign, U+FE0F, space, "Keep", i becomes 2 and trimming leaves "Keep".
    qsizetype i = 1;
    if (i < line.size() && line.at(i) == kVariationSelector)
        ++i;
    return line.mid(i).trimmed();
}
} // namespace

QStringList lines(const QString &text)
{
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Trimming also takes off the carriage return that a Windows line break leaves after the
        // split.
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

QString afterColon(const QString &text)
{
    // Later colons stay in the text: "Step 1: Scan: now" gives "Scan: now".
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? text : text.mid(colon + 1).trimmed();
}

QString stepTitle(const QString &title)
{
    QString rest = afterColon(title);
    // Also guards the access to the first character below, which an empty string does not have.
    if (rest.isEmpty())
        return title;
    rest[0] = rest.at(0).toUpper();
    return rest;
}

QString withoutNumber(const QString &text)
{
    // Digits, dot and white space are each optional. In "12. Open" i moves to 2, 3 and then 4,
    // which leaves "Open"; a line that starts with a letter comes back whole.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    if (i < text.size() && text.at(i) == QLatin1Char('.'))
        ++i;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

InstallText installText(const QString &text)
{
    InstallText out;
    const QStringList all = lines(text);
    qsizetype first = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (isAppLine(all[i])) {
            out.apps.append(all[i]);
            if (first < 0)
                first = i;
        }
    }
    // Without an app line there is nothing to split at, so the whole text counts as introduction.
    if (first < 0) {
        out.intro = all;
        return out;
    }
    out.intro = all.mid(0, first);
    // A line between two app lines lands here too: A, app 1, B, app 2, C gives the intro A and the
    // outro B, C.
    for (qsizetype i = first + 1; i < all.size(); ++i)
        if (!isAppLine(all[i]))
            out.outro.append(all[i]);
    return out;
}

QString appName(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return (colon < 0 ? line : line.left(colon)).trimmed();
}

QString appDescription(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    // Unlike afterColon, a line without a colon gives an empty text, because appName already
    // answers the whole line and it would show twice.
    return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
}

ConnectText connectText(const QString &text)
{
    ConnectText out;
    for (const QString &line : lines(text))
        (isOptionLine(line) ? out.options : out.paragraphs).append(line);
    return out;
}

BackupText backupText(const QString &text)
{
    BackupText out;
    const QStringList all = lines(text);
    // Index of the line pulled into the warning, -1 while there is none. The lines "Intro", sign +
    // "Keep", "these safe", "More" give the warning "Keep", "these safe" and the body "Intro",
    // "More".
    qsizetype moved = -1;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!all[i].startsWith(kWarningSign))
            continue;
        out.warning.append(withoutWarningSign(all[i]));
        // The line after the first warning line belongs to the warning
        // (unless it is a warning line itself, which is taken anyway).
        if (moved < 0 && i + 1 < all.size()) {
            moved = i + 1;
            if (!all[moved].startsWith(kWarningSign))
                out.warning.append(all[moved]);
        }
    }
    // A second pass, because whether a line belongs to the body depends on `moved`, which is known
    // once the first pass has ended.
    for (qsizetype i = 0; i < all.size(); ++i)
        if (i != moved && !all[i].startsWith(kWarningSign))
            out.body.append(all[i]);
    return out;
}

QString otpauthUri(const QString &email, const QString &secret)
{
    // The prefix before the address and the issuer name the same service and should change
    // together. The secret goes in ungrouped: the spaces of groupedSecret are for reading.
    return QStringLiteral("otpauth://totp/Hearthbox:") + email + QStringLiteral("?secret=") + secret
        + QStringLiteral("&issuer=Hearthbox");
}

QString groupedSecret(const QString &secret)
{
    QStringList groups;
    // The last group may be shorter: ten characters give groups of 4, 4 and 2.
    for (qsizetype i = 0; i < secret.size(); i += 4)
        groups.append(secret.mid(i, 4));
    return groups.join(QLatin1Char(' '));
}

QString formatRecoveryCode(const QString &, const QString &newText)
{
    QString kept;
    // Upper-casing comes first so that small letters pass the A-Z test. An earlier dash is dropped
    // here and put back below, so formatting a formatted code changes nothing: "ab12-cd34xy" gives
    // "AB12-CD34" either way.
    for (const QChar c : newText.toUpper()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kept.append(c);
        if (kept.size() == kRecoveryChars)
            break;
    }
    // With exactly four characters no dash is added. Otherwise deleting the dash would bring it
    // straight back, and the member could not backspace past it.
    if (kept.size() > 4)
        kept.insert(4, QLatin1Char('-'));
    return kept;
}

QValidator::State RecoveryCodeValidator::validate(QString &input, int &pos) const
{
    input = formatRecoveryCode(QString(), input);
    pos = int(input.size());
    // Short codes are acceptable too, since the edit is rewritten rather than rejected. This state
    // therefore says nothing about whether the code is complete.
    return Acceptable;
}

// ---- the countdown row ----------------------------------------------------------------

TotpTimer::TotpTimer(const GuestPalette &palette, std::function<QString(int)> label, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_label(std::move(label)), m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        update();
        // The label is painted, not held by a child widget, so assistive tools learn of the new
        // second through this name.
        setAccessibleName(text());
    });
    setAccessibleName(text());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TotpTimer::~TotpTimer() = default;

void TotpTimer::setClock(std::shared_ptr<LocalClock> clock)
{
    // Rows already on screen read the new clock at their next tick or repaint; nothing is redrawn
    // here.
    sharedClock() = clock ? std::move(clock) : std::make_shared<SystemLocalClock>();
}

int TotpTimer::remainingAt(qint64 msSinceEpoch)
{
    // Whole seconds, the fraction dropped (also before 1970).
    qint64 s = msSinceEpoch / 1000;
    // Division rounds towards zero, so times before 1970 need one more step down. For -1500 ms s
    // goes from -1 to -2, mod becomes 28 and 2 seconds are left.
    if (msSinceEpoch < 0 && msSinceEpoch % 1000 != 0)
        --s;
    qint64 mod = s % kWindowSeconds;
    if (mod < 0)
        mod += kWindowSeconds;
    // mod runs from 0 to 29, so a new window starts at 30 and the count never shows 0. At 61500 ms
    // s is 61, mod is 1 and 29 are left.
    return int(kWindowSeconds - mod);
}

int TotpTimer::remaining() const
{
    return remainingAt(sharedClock()->now().toMSecsSinceEpoch());
}

QString TotpTimer::text() const
{
    return m_label ? m_label(remaining()) : QString::number(remaining());
}

QColor TotpTimer::textColor() const
{
    return isWarning() ? m_palette.error : m_palette.textSoft;
}

QColor TotpTimer::ringColor() const
{
    return isWarning() ? m_palette.error : m_palette.link;
}

bool TotpTimer::isTicking() const
{
    return m_timer->isActive();
}

QSize TotpTimer::sizeHint() const
{
    // Wide enough for every second of the window, so that the label is never
    // cut when a second with wider digits comes after the row was laid out.
    const QFontMetricsF fm(guestFont(13.5, 600));
    qreal widest = 0;
    for (int n = 1; n <= kWindowSeconds; ++n)
        widest = std::max(widest, fm.horizontalAdvance(m_label ? m_label(n) : QString::number(n)));
    // 18 for the ring and 10 for the gap make the 28 at which paintEvent starts the text; change
    // them together.
    return QSize(int(std::ceil(18 + 10 + widest)) + 2, 24);
}

void TotpTimer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int left = remaining();
    const QRectF ring(1.5, (height() - 18) / 2.0 + 0.5, 17, 17);
    p.setPen(QPen(guestcolor::withOpacity(m_palette.line, 0.9), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    QPen arc(ringColor(), 2.5);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt counts angles in sixteenths of a degree, with positive spans running counter-clockwise.
    // From the top, 15 seconds left give 2880, half the ring, and the gap grows clockwise.
    p.drawArc(ring, 90 * 16, int(std::lround(360.0 * 16 * left / kWindowSeconds)));
    p.setFont(guestFont(13.5, 600));
    p.setPen(textColor());
    p.drawText(QRectF(28, 0, width() - 28, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void TotpTimer::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The row may have been moved to another window since it was last shown, so the filter moves
    // along with it.
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        if (m_window)
            m_window->installEventFilter(this);
    }
    follow();
}

void TotpTimer::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    follow();
}

bool TotpTimer::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the event before the window has handled it, so follow() waits for the next
    // turn of the event loop. With `this` as context the call is dropped if the row dies first.
    if (watched == m_window && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show
                                || event->type() == QEvent::Hide))
        QTimer::singleShot(0, this, [this] { follow(); });
    return QWidget::eventFilter(watched, event);
}

void TotpTimer::follow()
{
    const bool run = isVisible() && !(m_window && m_window->isMinimized());
    // A running timer is left alone, as starting it again would restart its second. After a pause
    // the row is redrawn at once, because it still shows the time at which it stopped.
    if (run && !m_timer->isActive()) {
        update();
        setAccessibleName(text());
        m_timer->start();
    } else if (!run) {
        m_timer->stop();
    }
}

GuestOtpInput *CodeEntry::makeInput(const GuestPalette &palette, std::function<void(const QString &)> onCompleted)
{
    auto *otp = new GuestOtpInput(palette, std::move(onCompleted));
    otp->setObjectName(QStringLiteral("otp"));
    otp->input()->setAccessibleName(otpT(QStringLiteral("enter_code_title")));
    // Text and error are put back before the edit handler is connected; otherwise restoring the
    // text could count as an edit and take the error away. The handler points at this CodeEntry,
    // which must outlive the boxes.
    otp->setText(m_text);
    otp->setHasError(m_error);
    QObject::connect(otp->input(), &QLineEdit::textChanged, otp, [this](const QString &text) {
        m_text = text;
        if (m_error)
            setError(false);
    });
    m_input = otp;
    return otp;
}

void CodeEntry::setError(bool error)
{
    m_error = error;
    if (m_input)
        m_input->setHasError(error);
}

bool CodeEntry::complete(const QString &notice) const
{
    // Counts characters and does not look at what they are.
    if (m_text.size() == length)
        return true;
    displayErrorMessage(notice);
    return false;
}

void CodeEntry::reset()
{
    // Boxes already on screen are left as they are; clear() is the one that empties them as well.
    m_text.clear();
    m_error = false;
}

void CodeEntry::clear()
{
    reset();
    if (!m_input)
        return;
    m_input->clear();
    m_input->setHasError(false);
    m_input->input()->setFocus(Qt::OtherFocusReason);
}

void CodeEntry::refuse(const QString &message)
{
    displayErrorMessage(message);
    m_text.clear();
    if (m_input)
        m_input->clear();
    // Comes after the boxes are emptied: that counts as an edit, and the edit handler would take
    // an error set earlier away again.
    setError(true);
    if (m_input)
        m_input->input()->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<bool> CodeCheckPage::checkCode(const QString &lengthNotice, const CodeSender &send, LostAnswer lost,
                                            change::Change *change)
{
    if (isBusy() || m_leaving)
        co_return false;
    if (!m_code.complete(lengthNotice))
        co_return false;
    // The page may be destroyed during any wait, so `self` is tested after a wait before a member
    // is touched.
    QPointer<CodeCheckPage> self(this);
    const QString code = m_code.text();
    beginBusy();
    if (change) {
        if (!co_await change->turn()) {
            if (self)
                setBusy(false);
            co_return false;
        }
    }
    const api::Checked<ApiMessageModel> checked = co_await send(code);
    if (change) {
        const change::Fate fate = change->note(checked);
        const change::Settled end =
            co_await change::settle(*change, fate, checked.message, std::nullopt, change::ReadAgain(lost.readHeld));
        // Tested before `self`, because a change the service holds counts as done even when the
        // page is gone.
        if (end.fate == change::Fate::Done)
            co_return true;
        if (!self || end.told)
            co_return false;
        // Finishes lost answers here; a refusal or a failed call that did get an answer goes on to
        // the handling shared with the plain path.
        if (fate == change::Fate::Unknown) {
            setBusy(false);
            if (end.fate == change::Fate::Refused) {
                // Read as not held: nothing was done, and the same code may
                // be sent again.
                displayErrorMessage(noConnectionText());
            } else if (!lost.readHeld) {
                displayErrorMessage(lost.nextStep);
                m_code.clear();
            } else {
                displayErrorMessage(checked.message);
            }
            co_return false;
        }
    }
    if (!self)
        co_return false;
    if (checked.failure == api::Failure::Unknown) {
        if (!lost.readHeld) {
            // Nothing tells whether the code was taken: the member goes on
            // with another one.
            setBusy(false);
            displayErrorMessage(lost.nextStep);
            m_code.clear();
            co_return false;
        }
        const std::optional<bool> held = co_await lost.readHeld();
        if (!self)
            co_return false;
        // An optional without a value equals neither true nor false, so a failed read skips this
        // line and ends with the message of the call itself.
        if (held == true)
            co_return true;
        setBusy(false);
        // Not held: nothing was done, and the same code may be sent again.
        displayErrorMessage(held == false ? noConnectionText() : checked.message);
        co_return false;
    }
    if (!checked.ok()) {
        // The code was never judged: it stays as typed, for another try.
        setBusy(false);
        displayErrorMessage(checked.message);
        co_return false;
    }
    const ApiMessageModel &reply = checked.value;
    // Here the call worked and the service turned the code down, so unlike the failures above the
    // typed code is thrown away.
    if (reply.error) {
        setBusy(false);
        m_code.refuse(reply.message);
        co_return false;
    }
    co_return true;
}

// `auth` is taken by value so that the coroutine keeps its own copy across the wait.
QCoro::Task<std::optional<bool>> factorIs(AuthService auth, OtpFactorStatus status)
{
    const api::Checked<OtpFactorStatus> read = co_await auth.checkCodeOTPGoogleChecked();
    // A Failed status counts as not read, so false means that another status was really seen.
    if (!read.ok() || read.value == OtpFactorStatus::Failed)
        co_return std::nullopt;
    co_return read.value == status;
}

QIcon icon(const QString &name)
{
    // A static's initialiser runs once, so the resource is registered before the first lookup and
    // not again.
    static const bool loaded = [] {
        initTwofactorIcons();
        return true;
    }();
    Q_UNUSED(loaded);
    const QString path = QStringLiteral(":/twofactor/icons/") + name + QStringLiteral(".svg");
    // The screens' own file wins over a kit icon of the same name.
    if (QFile::exists(path))
        return sharedIcon(path);
    return guestIcon(name);
}

} // namespace twofactor
