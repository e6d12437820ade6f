// The sign-in with the two inheritance keys, a view of the sign-in screen.
#include "app/login/login2_page.h"

#include "app/login/login2_parts.h"
#include "app/login/signin_assets.h"
#include "guest/guest_ui/guest_assets.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_form_page.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/secret_key.h"
#include "services/auth_service.h"
#include "services/clipboard.h"
#include "ui_base/ui_helpers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using guestcolor::withOpacity;

namespace {

QString inheritanceT(const char *key)
{
    return Login2Page::t(QString::fromLatin1(key));
}

// How the two keys work: an info icon beside a bold first line and the
// lines after it, on a faint accent tint.
class InheritanceInfoPanel : public QWidget
{
public:
    InheritanceInfoPanel(const GuestPalette &palette, const QString &text, QWidget *parent = nullptr)
        : QWidget(parent), m_palette(palette)
    {
        setAccessibleName(text);
        // The first line becomes the bold title and the rest, joined again, the body: "A\nB\nC"
        // gives the title "A" and the body "B\nC". Splitting an empty text still yields one empty
        // string, so takeFirst() has an element to take; a text of one line gets no body label.
        QStringList lines = text.split(QLatin1Char('\n'));
        const QString title = lines.takeFirst();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        // An empty widget that reserves a 20 by 20 place in the row; paintEvent draws the icon at
        // its position, so the layout decides where the icon goes.
        auto *icon = new QWidget(this);
        icon->setFixedSize(20, 20);
        row->addWidget(icon, 0, Qt::AlignTop);
        m_icon = icon;
        auto *col = new QVBoxLayout;
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(6);
        auto *head = new GuestText(title, guestFont(14, 700), palette.text, 1.35, this);
        head->setObjectName(QStringLiteral("infoTitle"));
        col->addWidget(head);
        if (!lines.isEmpty()) {
            auto *body = new GuestText(lines.join(QLatin1Char('\n')), guestFont(13.5, 400), palette.textSoft, 1.45, this);
            body->setObjectName(QStringLiteral("infoBody"));
            col->addWidget(body);
        }
        row->addLayout(col, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(withOpacity(m_palette.accent, 0.18), 1));
        p.setBrush(withOpacity(m_palette.accent, 0.07));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        guestDrawIcon(p, guestIcon(QStringLiteral("info")), QPointF(m_icon->geometry().topLeft()), 20,
                      m_palette.accent);
    }

private:
    GuestPalette m_palette;
    QWidget *m_icon = nullptr;
};

} // namespace

// Tries the QR form first, then the readable one. Blank text gives nullopt just as an unreadable
// key does, so the submit tests the text itself to tell "required" from "invalid".
std::optional<InheritanceKey> Login2Page::parseInheritanceKey(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (std::optional<InheritanceKey> key = InheritanceKey::fromQr(trimmed))
        return key;
    return InheritanceKey::fromReadable(trimmed);
}

// Builds the input of one key: 1 is the first, any other number the second. The text and the error
// live in m_key1 or m_key2, outside the widget, so a view built again shows them again.
QWidget *Login2Page::keyField(int which)
{
    const GuestPalette pal = guestPalette();
    Field &field = which == 1 ? m_key1 : m_key2;
    auto *paste = new GuestIconButton(pal, guestIcon(QStringLiteral("paste")), 20, pal.link, 40,
                                      inheritanceT("button_paste_code"), [this, which] { pasteKey(which); });
    paste->setObjectName(which == 1 ? QStringLiteral("pasteKey1") : QStringLiteral("pasteKey2"));
    GuestFieldOptions options;
    options.icon = guestIcon(QStringLiteral("key"));
    // Eight groups of four make the 32 characters that the invalid-key message asks for.
    options.hint = QStringLiteral("XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX");
    options.errorText = field.error;
    options.monospace = true;
    options.textCapitalization = GuestCapitalization::none;
    options.textInputAction = which == 1 ? GuestInputAction::next : GuestInputAction::done;
    options.trailing = paste;
    // Looks up the field and its widget by number at the time of the change: the widget's pointer
    // is stored only after these options have been used to build it.
    options.onChanged = [this, which](const QString &text) {
        Field &f = which == 1 ? m_key1 : m_key2;
        f.text = text;
        // Typing takes the error away; the keys are checked on submit.
        if (f.error) {
            f.error.reset();
            if (GuestField *w = which == 1 ? m_key1Field : m_key2Field)
                w->setErrorText(std::nullopt);
        }
    };
    if (which == 2)
        options.onSubmitted = [this](const QString &) { submitInheritance(); };
    else
        options.onSubmitted = guestFocusOnSubmit(m_key2Field);
    auto *w = new GuestField(pal, inheritanceT(which == 1 ? "label_inheritance_key_1" : "label_inheritance_key_2"), options);
    w->setObjectName(which == 1 ? QStringLiteral("key1") : QStringLiteral("key2"));
    w->setText(field.text);
    (which == 1 ? m_key1Field : m_key2Field) = w;
    return w;
}

QWidget *Login2Page::buildInheritanceView()
{
    const GuestPalette pal = guestPalette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("view_inheritance"));
    QVBoxLayout *col = loginSubViewHead(view, pal, guestIcon(QStringLiteral("key")), inheritanceT("title_inheritance_keys"),
                                        inheritanceT("info_inheritance_keys"), [this] { show(View::signIn); });
    col->addSpacing(24);
    col->addWidget(keyField(1));
    col->addSpacing(16);
    col->addWidget(keyField(2));
    col->addSpacing(22);
    auto *submit = new GuestPrimaryButton(pal, inheritanceT("button_submit"), [this] { submitInheritance(); });
    submit->setObjectName(QStringLiteral("submit"));
    submit->setButtonIcon(signinIcon(QStringLiteral("lock_open")));
    col->addWidget(submit);
    col->addSpacing(22);
    auto *info = new InheritanceInfoPanel(pal, inheritanceT("info_inheritance_concept"));
    info->setObjectName(QStringLiteral("inheritanceInfo"));
    col->addWidget(info);
    return view;
}

// Replaces the key's whole text with the trimmed clipboard and drops its error. The key itself is
// not checked until the submit, and a blank clipboard leaves the field as it was.
void Login2Page::pasteKey(int which)
{
    const QString clip = Clipboard::instance().text().trimmed();
    if (clip.isEmpty())
        return;
    Field &field = which == 1 ? m_key1 : m_key2;
    field.text = clip;
    field.error.reset();
    if (GuestField *w = which == 1 ? m_key1Field : m_key2Field) {
        w->setText(clip);
        w->setErrorText(std::nullopt);
    }
}

void Login2Page::submitInheritance()
{
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle, so
    // the coroutine has to watch for the page's end itself.
    runSubmitInheritance();
}

// Checks both keys on the page, then sends their hashes and opens the session from the reply. The
// page can be deleted or the attempt left during a wait, so the guards are tested again before the
// page is next touched.
QCoro::Task<void> Login2Page::runSubmitInheritance()
{
    if (isBusy() || m_checking)
        co_return;
    QPointer<Login2Page> self(this);
    // Parsed before the first wait and kept in the coroutine's frame, so the keys sent are the
    // ones checked here, even if the fields change meanwhile.
    std::optional<InheritanceKey> keys[2] = {parseInheritanceKey(m_key1.text), parseInheritanceKey(m_key2.text)};
    Field *fields[2] = {&m_key1, &m_key2};
    for (int i = 0; i < 2; ++i) {
        fields[i]->error.reset();
        if (fields[i]->text.trimmed().isEmpty())
            fields[i]->error = t(QStringLiteral("error_field_required"));
        else if (!keys[i])
            fields[i]->error = t(QStringLiteral("error_inheritance_key_invalid"));
    }
    // Compares the parsed bytes, so one key entered in two different forms still counts as the
    // same. Both must have parsed, so this never replaces a "required" or "invalid" error.
    if (keys[0] && keys[1] && keys[0]->bytes == keys[1]->bytes)
        m_key2.error = t(QStringLiteral("error_inheritance_keys_same"));
    if (m_key1Field)
        m_key1Field->setErrorText(m_key1.error);
    if (m_key2Field)
        m_key2Field->setErrorText(m_key2.error);
    if (m_key1.error || m_key2.error)
        co_return;

    if (!co_await connected() || !self)
        co_return;
    loading(std::nullopt);
    // Left by the loading's way back: nothing more is done or told.
    const QPointer<QObject> attempt = m_attempt;
    try {
        // Both orders are hashed: swapping the two fields sends the same two hashes, in each
        // other's place.
        const QString first = co_await InheritanceKey::combinedHash(*keys[0], *keys[1]);
        const QString second = co_await InheritanceKey::combinedHash(*keys[1], *keys[0]);
        // `self` turns null when the page is deleted, `attempt` when this attempt's object is. One
        // test after both hashes is enough, since nothing between them touches the page.
        if (!self || !attempt)
            co_return;
        const ApiAuthModel reply = co_await AuthService(attempt).checkInheritanceKey(first, second);
        if (!self || !attempt)
            co_return;
        if (reply.error) {
            show(View::inheritance);
            displayErrorMessage(reply.message.isEmpty() ? t(QStringLiteral("error_inheritance_check")) : reply.message);
            co_return;
        }
        co_await openSession(View::inheritance, QStringLiteral("[LOGIN_MSG05]"), reply.sessionSecret, reply.token,
                             false);
    } catch (const std::exception &e) {
        // Covers the hashing, the request and openSession alike. An attempt already left stays
        // silent, so a late failure can't pull the user back to this view.
        if (!self || !attempt)
            co_return;
        show(View::inheritance);
        displayErrorMessage(QString::fromUtf8(e.what()));
    }
}
