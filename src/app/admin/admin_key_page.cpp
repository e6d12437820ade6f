/*
 * Shows a member's personal key in one of five views and runs the actions behind them. m_status
 * picks the view, and redraw() rebuilds it whole from the field models and flags kept in the page,
 * so typed text and errors outlive the widgets. init() leaves the loading view for the empty or
 * the display view. Creating and importing both go through runActivate(), which stores the key and
 * opens the one-time view; closing that leads to the display view, and deleting leads back to the
 * empty one. The slow actions are coroutines that hold a QPointer to the page and test it before
 * they change its state.
 */
#include "app/admin/admin_key_page.h"

#include "app/admin/admin_widgets.h"
#include "app/admin/key_page_kit.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_card.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_or_divider.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "helpers/personal_key.h"
#include "providers/memory_data_provider.h"
#include "services/clipboard.h"
#include "services/key_certificates.h"
#include "services/link_launcher.h"
#include "services/secret_service.h"
#include "services/storage_service.h"
#include "services/user_folders.h"
#include "ui_base/navigation.h"
#include "ui_base/ui_helpers.h"
#include "widgets/app_assets.h"
#include "widgets/confirm_message_widget.h"
#include "ui_base/shared_icon.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Labels are looked up while a view is being built, so a view already on screen keeps its texts
// until the next redraw().
QString tr_(const char *key) { return AdminKeyPage::translate(QString::fromLatin1(key)); }

using keykit::icon;

QString memberName()
{
    return MemoryDataProvider::instance().currentUser().name;
}

// Derives the data key and stores the three entries, in their order. Runs to
// its end even when the page is gone.
QCoro::Task<void> activate(RecoveryMaterial material)
{
    // The material is taken by value, so it lives in the coroutine's own frame and stays valid
    // through the waits below, even after the caller has ended.
    KeyBytes dataKey = co_await personalkey::deriveDataKeyInBackground(material.secretKey, material.phrase);
    StorageService storage;
    // The store calls take strings, so the raw bytes of both keys are posted as base64, which
    // init() decodes again for the secret. The phrase is already text and is posted as it is.
    QByteArray secret = material.secretKey.view().toByteArray().toBase64();
    QByteArray data = dataKey.view().toByteArray().toBase64();
    // init() counts a key as present only when all three entries are there. On a store that held
    // none, a run that stops after the phrase leaves no data entry, and the next opening shows the
    // empty view again.
    co_await storage.postSecret(QString::fromLatin1(secret));
    co_await storage.postPhrase(material.phrase);
    co_await storage.postData(QString::fromLatin1(data));
    wipeBuffer(secret);
    wipeBuffer(data);
}


// The column of one of the page's views: its parts one under the other.
QVBoxLayout *viewColumn(QWidget *view, const QString &name)
{
    view->setObjectName(name);
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    return col;
}

} // namespace

AdminKeyPage::AdminKeyPage(bool showTitle, QWidget *parent)
    : QWidget(parent), m_showTitle(showTitle), m_palette(guestPalette())
{
    setObjectName(QStringLiteral("AdminKeyPage"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    // The loading view comes first because m_status starts as loading. init() begins to run inside
    // this call, up to its first wait, so m_root and a first view have to exist before it.
    redraw();
    init();
}

AdminKeyPage::~AdminKeyPage()
{
    // Each of the four texts can hold a security key or a secret phrase, so they go through
    // wipeBuffer() before the strings are released with the page.
    wipeBuffer(m_createField.text);
    wipeBuffer(m_importKeyField.text);
    wipeBuffer(m_importPhraseField.text);
    wipeBuffer(m_reprintField.text);
}

// Also rebuilds the view when the status stays the same. The signal comes after redraw(), so a
// listener already finds the widgets of the new view in place.
void AdminKeyPage::setStatus(Status status)
{
    m_status = status;
    redraw();
    emit statusChanged();
}

QCoro::Task<void> AdminKeyPage::init()
{
    // The page can be closed while the store is being read. The pointer then turns null and the
    // coroutine ends without touching a member.
    QPointer<AdminKeyPage> self(this);
    std::optional<QString> secret, phrase, data;
    try {
        StorageService storage;
        secret = co_await storage.getSecret();
        phrase = co_await storage.getPhrase();
        data = co_await storage.getData();
    } catch (const std::exception &e) {
        qWarning("AdminKeyPage: the secure store could not be read");
        if (self)
            displayErrorMessage(exceptionText(e));
        // Clearing one entry is enough to take the branch for a missing key below. If the first
        // two reads succeed and the third throws, the page still opens on the empty view and not
        // on a half-read key.
        secret.reset();
    }
    if (!self)
        co_return;
    if (!secret || !phrase || !data) {
        // The status is still loading here, so setPhrase() only fills the model; the redraw in
        // setStatus() then builds the field with the phrase. Turned round, the field would first
        // be drawn empty and filled afterwards.
        setPhrase(personalkey::generateSecretPhrase(MemoryDataProvider::instance().language()));
        setStatus(Status::empty);
        co_return;
    }
    // An entry this page did not write may not decode; the key still counts
    // as present (the data key is what decrypts) and only the one-time view,
    // which is not shown from here, would use these bytes.
    const std::optional<QByteArray> bytes = secretcrypto::decodeBase64(*secret);
    m_material = RecoveryMaterial{KeyBytes(bytes.value_or(QByteArray())), *phrase};
    setStatus(Status::display);
}

// Replaces the suggested phrase and drops an error that belonged to the old one. The model always
// changes, but the field only when the empty view is up, as its createPhrase field exists in no
// other view. The field is updated in place, without a redraw.
void AdminKeyPage::setPhrase(const QString &phrase)
{
    m_createField.text = phrase;
    m_createField.error.reset();
    if (m_status == Status::empty && m_view) {
        if (auto *field = m_view->findChild<GuestField *>(QStringLiteral("createPhrase"))) {
            field->setText(phrase);
            field->setErrorText(std::nullopt);
        }
    }
}

void AdminKeyPage::createKey()
{
    // setStatus(Status::loading) below moves the page off the empty view, so a second click or
    // Enter during a run ends here and no second key is drawn.
    if (m_status != Status::empty)
        return;
    m_createField.error.reset();
    // The phrase is trimmed before it is stored, here and in import(), and runCertificate() trims
    // what is typed for a reprint. " blue river " is thus stored as "blue river" and matches with
    // or without the outer spaces.
    const QString phrase = m_createField.text.trimmed();
    if (phrase.isEmpty()) {
        m_createField.error = tr_("phrase_required");
        redraw();
        return;
    }
    setStatus(Status::loading);
    // The random key is drawn inside the function, which runActivate() calls in its try block, so
    // an exception there is also reported and leads back to the empty view. The returned task is
    // dropped, which does not stop the coroutine.
    runActivate([phrase] { return RecoveryMaterial{secretcrypto::randomBytes(personalkey::securityKeySize), phrase}; },
                Status::empty, "created");
}

// Checks both fields before it stops, so an empty key and a blank phrase are reported in one pass.
// A key made only of spaces is not empty: it goes to readSecurityKey(), and its error is
// key_invalid if that gives nothing.
void AdminKeyPage::import()
{
    if (m_status != Status::import)
        return;
    m_importKeyField.error.reset();
    m_importPhraseField.error.reset();
    if (m_importKeyField.text.isEmpty())
        m_importKeyField.error = tr_("key_required");
    const QString phrase = m_importPhraseField.text.trimmed();
    if (phrase.isEmpty())
        m_importPhraseField.error = tr_("phrase_required");
    std::optional<KeyBytes> key;
    if (!m_importKeyField.error) {
        key = personalkey::readSecurityKey(m_importKeyField.text);
        if (!key)
            m_importKeyField.error = tr_("key_invalid");
    }
    // Puts the errors set above on screen, or removes those of the last try. It has to come before
    // the early return, since nothing else draws them.
    redraw();
    // An empty key and an unreadable one both leave `key` without a value, so this one test covers
    // the two.
    if (!key || m_importPhraseField.error)
        return;
    setStatus(Status::loading);
    // Key and phrase are copied into the function because both locals are gone by the time the
    // coroutine resumes after its first wait.
    runActivate([key = *key, phrase] { return RecoveryMaterial{key, phrase}; }, Status::import, "imported");
}

// `material` is passed by value so that the coroutine owns it. `done` is a plain pointer that is
// read after the waits, so callers must pass text that lives on, as the string literals "created"
// and "imported" do.
QCoro::Task<void> AdminKeyPage::runActivate(std::function<RecoveryMaterial()> material, Status onFailure,
                                            const char *done)
{
    QPointer<AdminKeyPage> self(this);
    try {
        RecoveryMaterial made = material();
        // activate() works on its own copy, so `made` is still whole afterwards and can be handed
        // to the one-time view.
        co_await activate(made);
        if (!self)
            co_return;
        // Has to be set before the status, because buildTmp() reads the key and the phrase from
        // m_material while setStatus() redraws.
        m_material = made;
        setStatus(Status::tmp);
    } catch (const std::exception &e) {
        qWarning("AdminKeyPage: the personal key could not be %s", done);
        displayErrorMessage(exceptionText(e));
        if (self)
            setStatus(onFailure);
    }
}

// Starts a certificate run unless one is going on. With `checkPhrase`, as on the display view, a
// blank phrase is refused here, before anything is read; the comparison with the stored phrase is
// left to runCertificate(). The one-time view passes false, since the phrase stands on that very
// view.
void AdminKeyPage::runPdf(bool checkPhrase)
{
    if (m_busy)
        return;
    if (checkPhrase) {
        m_reprintField.error.reset();
        if (m_reprintField.text.trimmed().isEmpty()) {
            m_reprintField.error = tr_("phrase_required");
            redraw();
            return;
        }
        // Removes an old error from the field that is on screen. A redraw would do it too, but
        // would replace the whole view, with the field and the button in use.
        if (m_view)
            if (auto *field = m_view->findChild<GuestField *>(QStringLiteral("reprintPhrase")))
                field->setErrorText(std::nullopt);
    }
    runCertificate(checkPhrase);
}

QCoro::Task<void> AdminKeyPage::runCertificate(bool checkPhrase)
{
    QPointer<AdminKeyPage> self(this);
    // Set before the first wait, so a second click finds the run busy and returns in runPdf(). It
    // stays set until the end of this function, which is why a wrong phrase or an exception must
    // not return early.
    m_busy = true;
    if (m_pdfButton)
        m_pdfButton->setBusy(true);
    // The typed phrase, the language and the member's name are read before the first wait. The
    // rest of the run works on these copies and needs no member of the page, so the certificate
    // can still be finished when the page is gone.
    const QString typed = m_reprintField.text.trimmed();
    const QString language = MemoryDataProvider::instance().language();
    const QString holder = memberName();
    try {
        bool go = true;
        if (checkPhrase) {
            const std::optional<QString> stored = co_await StorageService().getPhrase();
            // The match is exact, including upper and lower case and inner spaces. A missing entry
            // counts as a wrong phrase.
            if (!stored || *stored != typed) {
                displayErrorMessage(tr_("phrase_incorrect"));
                // A flag and not a return, so that the steps at the end still clear the busy state
                // and emit pdfFinished().
                go = false;
            }
        }
        if (go) {
            const std::optional<QByteArray> watermark = keykit::pictureBytes(QStringLiteral("assets/images/logo2.png"));
            const std::optional<QByteArray> seal = keykit::pictureBytes(QStringLiteral("assets/images/key.png"));
            std::optional<RecoveryMaterial> material = co_await SecretService().getRecoveryMaterial();
            if (material) {
                const QString path =
                    co_await Pdf::generateKeySensitiveData(*material, seal, language, watermark, holder);
                // The function keeps its own copy of the language and calls the static
                // translate(), so it does not depend on the page being alive.
                keykit::tellCertificate(path, keykit::openCertificate(path), [language](const QString &key) {
                    return AdminKeyPage::translate(key, language);
                });
            }
        }
    } catch (const std::exception &e) {
        qWarning("AdminKeyPage: the certificate could not be produced");
        displayErrorMessage(exceptionText(e));
    }
    if (!self)
        co_return;
    m_busy = false;
    // The view may have been rebuilt during the run. m_pdfButton then points to the new view's
    // button, or is null if that view has none.
    if (m_pdfButton)
        m_pdfButton->setBusy(false);
    emit pdfFinished();
}

// Only starts the coroutine; the answer to the question and the deletion come after this has
// returned.
void AdminKeyPage::confirmDelete()
{
    runDelete();
}

QCoro::Task<void> AdminKeyPage::runDelete()
{
    // Asks first, then deletes the three entries, then resets the page. The order matters: if a
    // deletion throws, the function ends before the reset, so the page stays on its current view
    // with its material untouched.
    QPointer<AdminKeyPage> self(this);
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    QPointer<Navigator> navigator(nav);
    const DesignModel &design = guestDesign();
    // The confirm action pops the message with true, and that value is what the push below waits
    // for. The navigator is held through a QPointer because the click can come at any later time.
    auto *confirm = new ConfirmMessageWidget(tr_("delete_keys_title"), tr_("delete_keys_message"), true,
                                             tr_("delete"), design.logo, [navigator] {
                                                 if (navigator)
                                                     navigator->pop(true);
                                             });
    confirm->setObjectName(QStringLiteral("deleteKeysConfirm"));
    const std::optional<bool> confirmed = co_await nav->push<bool>(confirm);
    // No value means that the message was closed without an answer; like false, it leaves the key
    // alone.
    if (!confirmed || !*confirmed)
        co_return;
    try {
        StorageService storage;
        co_await storage.delSecret();
        co_await storage.delPhrase();
        co_await storage.delData();
    } catch (const std::exception &e) {
        qWarning("AdminKeyPage: the personal key could not be deleted");
        displayErrorMessage(exceptionText(e));
        co_return;
    }
    if (!self)
        co_return;
    m_material.reset();
    // The page is not on the empty view yet, so this only fills the model, and setStatus() at the
    // end draws the new suggestion.
    setPhrase(personalkey::generateSecretPhrase(MemoryDataProvider::instance().language()));
    // Wiped before the assignment, since a fresh FieldModel would just let go of the old text. The
    // new model also clears the error.
    wipeBuffer(m_reprintField.text);
    m_reprintField = FieldModel{};
    setStatus(Status::empty);
}

// Replaces the whole text of a field with the clipboard's and puts the cursor at its end. An empty
// clipboard changes nothing. Model and field are both updated here, so they agree whatever the
// field reports; the field may be null, and then only the model changes.
void AdminKeyPage::paste(FieldModel *model, GuestField *field)
{
    const QString text = Clipboard::instance().text();
    if (text.isEmpty())
        return;
    model->text = text;
    model->error.reset();
    if (field) {
        field->setText(text);
        field->setErrorText(std::nullopt);
        if (field->lineEdit())
            field->lineEdit()->setCursorPosition(int(text.size()));
    }
}

// ------------------------------------------------------------------ views

void AdminKeyPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The loading view has no column, so m_column is null there. The margins are the same as in
    // redraw(): a page 599 wide gets 12 on each side, one 600 wide gets 20.
    if (m_column && m_column->layout()) {
        const int side = sidePadding(width());
        m_column->layout()->setContentsMargins(side, 16, side, 32);
    }
}

void AdminKeyPage::redraw()
{
    // Keep the keyboard focus on the field that had it.
    QString focused;
    // The focus sits on an inner widget of the field, so the loop climbs to the GuestField around
    // it. Its object name is kept and not its pointer, because the new view holds new widgets
    // under the same names.
    if (QWidget *f = QApplication::focusWidget(); f && m_view && m_view->isAncestorOf(f))
        for (QWidget *w = f; w && w != m_view; w = w->parentWidget())
            if (qobject_cast<GuestField *>(w)) {
                focused = w->objectName();
                break;
            }

    // The click or key press that led here may come from a widget of this view, whose handler is
    // still running. deleteLater() waits for the event loop, and hide() takes the old view off the
    // screen until then.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    // Cleared before the build; pdfButton() sets it again for the two views that have a
    // certificate button.
    m_pdfButton = nullptr;
    QWidget *content = nullptr;
    switch (m_status) {
    case Status::loading: content = buildLoading(); break;
    case Status::empty: content = buildEmpty(); break;
    case Status::import: content = buildImport(); break;
    case Status::tmp: content = buildTmp(); break;
    case Status::display: content = buildDisplay(); break;
    }
    // The loading view fills the page by itself. The other four go into a scroll area, in a column
    // of limited width.
    if (m_status == Status::loading) {
        m_view = content;
        m_column = nullptr;
    } else {
        auto *scroll = new QScrollArea;
        guestThinScrollBars(scroll, guestPalette());
        scroll->setObjectName(QStringLiteral("keyScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The page's own background shows through.
        QPalette clear = scroll->palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        clear.setColor(QPalette::Base, Qt::transparent);
        scroll->setPalette(clear);
        scroll->setAutoFillBackground(false);
        scroll->viewport()->setPalette(clear);
        scroll->viewport()->setAutoFillBackground(false);
        auto *inner = new QWidget;
        inner->setPalette(clear);
        inner->setAutoFillBackground(false);
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        auto *column = new QWidget;
        // Only the column has a stretch factor, so it takes the width first, up to columnMaxWidth.
        // On a page 1000 wide it stops at 680 and the rest is left to the stretches on both sides.
        column->setMaximumWidth(columnMaxWidth);
        auto *col = new QVBoxLayout(column);
        const int side = sidePadding(width());
        col->setContentsMargins(side, 16, side, 32);
        col->setSpacing(0);
        col->addWidget(content);
        col->addStretch(1);
        row->addStretch(0);
        row->addWidget(column, 1);
        row->addStretch(0);
        scroll->setWidget(inner);
        m_view = scroll;
        m_column = column;
    }
    m_root->addWidget(m_view);
    m_view->show();
    // The focus comes back only if the new view has a field of the same name. This holds after an
    // error on the same view, but not after a change from one view to another.
    if (!focused.isEmpty())
        if (auto *field = m_view->findChild<GuestField *>(focused); field && field->editor())
            field->editor()->setFocus();
}

QWidget *AdminKeyPage::buildLoading()
{
    // The opening reads only this machine's secure store, never the service:
    // no note that the service is slow.
    return keykit::loadingView(m_palette, QStringLiteral("keyLoading"), QStringLiteral("keyLoader"));
}

QWidget *AdminKeyPage::header(const QString &title, const QString &subtitle, bool help, std::function<void()> onBack)
{
    return keykit::header(m_palette, {QStringLiteral("assets/images/key.png"), 68, 22}, title, subtitle,
                          help ? std::optional(HelpTopic::personalKey) : std::nullopt, std::move(onBack));
}

QWidget *AdminKeyPage::card(QList<QWidget *> children, int spacing)
{
    return keykit::card(m_palette, children, spacing);
}

QWidget *AdminKeyPage::iconLine(const QString &iconName, const QString &text, const QColor &iconColor, qreal textPx,
                                const QColor &textColor)
{
    return keykit::iconLine(m_palette, iconName, text, iconColor, textPx, textColor);
}

// Builds a phrase field bound to `model`, which is a member of the page, so each edit is kept
// there for the next redraw. `obscured` is only the starting state; `hiddenFlag`, when given, adds
// the eye button and stores its choice. A null `hiddenFlag` means no eye, as for the suggestion in
// the empty view.
GuestField *AdminKeyPage::phraseField(FieldModel *model, const QString &name, bool obscured, bool *hiddenFlag,
                                      std::function<void()> onSubmit, QWidget *extraButton)
{
    auto *trailing = new QWidget;
    auto *buttons = new QHBoxLayout(trailing);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    if (extraButton)
        buttons->addWidget(extraButton);
    GuestFieldOptions options;
    options.icon = icon(QStringLiteral("key"));
    options.obscure = obscured;
    options.sensitive = true;
    options.keyboardType = GuestKeyboard::visiblePassword;
    options.textInputAction = GuestInputAction::done;
    options.errorText = model->error;
    options.trailing = trailing;
    auto *field = new GuestField(m_palette, tr_("secret_phrase"), options);
    field->setObjectName(name);
    field->setAccessibleName(tr_("secret_phrase"));
    field->setText(model->text);
    QPointer<GuestField> guard(field);
    field->setOnChanged([model, guard](const QString &text) {
        model->text = text;
        // The first edit after an error removes it from the model and from this field alone. A
        // redraw here would replace the field while the member is typing in it.
        if (model->error) {
            model->error.reset();
            if (guard)
                guard->setErrorText(std::nullopt);
        }
    });
    field->setOnSubmitted([onSubmit](const QString &) { onSubmit(); });
    if (hiddenFlag) {
        auto *eye = new GuestIconButton(m_palette, guestIcon(*hiddenFlag ? u"visibility"_qs : u"visibility_off"_qs),
                                        20, m_palette.textMuted, 36,
                                        guestT(*hiddenFlag ? u"show_password"_qs : u"hide_password"_qs), {});
        eye->setObjectName(name + QStringLiteral("Show"));
        QPointer<GuestIconButton> eyeGuard(eye);
        // Set after the button is made, because the action needs a pointer to the button itself.
        // The flag belongs to the page, so a phrase that was revealed stays revealed when the view
        // is rebuilt. The icon shows what a click will do: `visibility` while the text is hidden.
        eye->setAction([hiddenFlag, guard, eyeGuard] {
            *hiddenFlag = !*hiddenFlag;
            if (guard)
                guard->setObscure(*hiddenFlag);
            if (eyeGuard) {
                eyeGuard->setButtonIcon(guestIcon(*hiddenFlag ? u"visibility"_qs : u"visibility_off"_qs));
                eyeGuard->setTooltipText(guestT(*hiddenFlag ? u"show_password"_qs : u"hide_password"_qs));
            }
        });
        buttons->addWidget(eye);
    }
    // The create field has its refresh button, passed as `extraButton`, in place of a paste
    // button.
    if (name != u"createPhrase") {
        auto *pasteButton = new GuestIconButton(m_palette, guestIcon(QStringLiteral("paste")), 20, m_palette.textMuted,
                                                36, guestT(QStringLiteral("paste_code")), {});
        pasteButton->setObjectName(name + QStringLiteral("Paste"));
        pasteButton->setAction([this, model, guard] { paste(model, guard); });
        buttons->addWidget(pasteButton);
    }
    return field;
}

// Offers the two ways to a key: create one from the phrase in the field, or switch to the import
// view. Enter in the field does the same as the create button.
QWidget *AdminKeyPage::buildEmpty()
{
    auto *view = new QWidget;
    QVBoxLayout *col = viewColumn(view, QStringLiteral("keyEmpty"));
    col->addWidget(header(m_showTitle ? tr_("title") : QString(), tr_("subtitle"), true, {}));
    col->addWidget(card({iconLine(QStringLiteral("shield"), tr_("intro"), m_palette.accent)}));

    auto *pill =
        new AdminPill(tr_("no_keys"), m_palette.error, icon(QStringLiteral("key_off")), AdminPill::Size::regular);
    auto *pillRow = new QWidget;
    auto *pl = new QHBoxLayout(pillRow);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(pill);
    pl->addStretch(1);

    auto *refresh = new GuestIconButton(m_palette, icon(QStringLiteral("refresh")), 20, m_palette.link, 36,
                                        tr_("new_phrase_tooltip"), [this] {
                                            setPhrase(personalkey::generateSecretPhrase(
                                                MemoryDataProvider::instance().language()));
                                        });
    refresh->setObjectName(QStringLiteral("newPhrase"));
    GuestField *field = phraseField(&m_createField, QStringLiteral("createPhrase"), false, nullptr,
                                    [this] { createKey(); }, refresh);
    field->setSupportText(tr_("phrase_examples"));
    // The suggestion is shown in clear, in a monospace face.
    if (field->lineEdit()) {
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::TypeWriter);
        mono.setPointSizeF(field->lineEdit()->font().pointSizeF());
        field->lineEdit()->setFont(mono);
    }

    auto *create = new GuestPrimaryButton(m_palette, tr_("create_key"), [this] { createKey(); });
    create->setObjectName(QStringLiteral("createKey"));
    create->setButtonIcon(icon(QStringLiteral("key")));
    create->setAccessibleName(tr_("create_key"));
    auto *importButton = new GuestSecondaryButton(m_palette, icon(QStringLiteral("qr_scanner")), tr_("import_keys"),
                                                  [this] { setStatus(Status::import); });
    importButton->setObjectName(QStringLiteral("importKeys"));
    importButton->setAccessibleName(tr_("import_keys"));
    col->addWidget(card({pillRow, field, create, new GuestOrDivider(m_palette), importButton}, 16));

    col->addWidget(iconLine(QStringLiteral("people"), tr_("each_member"), m_palette.textMuted, 13.5,
                            m_palette.textMuted));
    col->addWidget(iconLine(QStringLiteral("no_account"), tr_("not_for_login"), m_palette.textMuted, 13.5,
                            m_palette.textMuted));
    return view;
}

QWidget *AdminKeyPage::buildImport()
{
    auto *view = new QWidget;
    QVBoxLayout *col = viewColumn(view, QStringLiteral("keyImport"));
    // Going back only changes the status. The import models are left as they are, so the texts are
    // there again when this view is reopened.
    col->addWidget(header(tr_("import_title"), QString(), true, [this] { setStatus(Status::empty); }));
    auto *notice = new GuestNotice(m_palette, guestIcon(QStringLiteral("info")), tr_("import_intro"));
    notice->setAccessibleName(tr_("import_intro"));
    col->addWidget(notice);

    auto *keyTrailing = new QWidget;
    auto *kt = new QHBoxLayout(keyTrailing);
    kt->setContentsMargins(0, 0, 0, 0);
    GuestFieldOptions options;
    options.icon = icon(QStringLiteral("qr_code"));
    options.monospace = true;
    options.textInputAction = GuestInputAction::next;
    options.errorText = m_importKeyField.error;
    options.trailing = keyTrailing;
    auto *keyField = new GuestField(m_palette, tr_("security_key"), options);
    keyField->setObjectName(QStringLiteral("importKey"));
    keyField->setAccessibleName(tr_("security_key"));
    keyField->setText(m_importKeyField.text);
    QPointer<GuestField> keyGuard(keyField);
    keyField->setOnChanged([this, keyGuard](const QString &text) {
        m_importKeyField.text = text;
        if (m_importKeyField.error) {
            m_importKeyField.error.reset();
            if (keyGuard)
                keyGuard->setErrorText(std::nullopt);
        }
    });
    auto *keyPaste = new GuestIconButton(m_palette, guestIcon(QStringLiteral("paste")), 20, m_palette.textMuted, 36,
                                         guestT(QStringLiteral("paste_code")),
                                         [this, keyGuard] { paste(&m_importKeyField, keyGuard); });
    keyPaste->setObjectName(QStringLiteral("importKeyPaste"));
    kt->addWidget(keyPaste);

    GuestField *phrase = phraseField(&m_importPhraseField, QStringLiteral("importPhrase"), m_importPhraseHidden,
                                     &m_importPhraseHidden, [this] { import(); });
    // The phrase field is built after the key field, so this handler can only be set here. Enter
    // in the key field moves on to the phrase, and Enter there runs import().
    keyField->setOnSubmitted([phraseGuard = QPointer<GuestField>(phrase)](const QString &) {
        if (phraseGuard && phraseGuard->editor())
            phraseGuard->editor()->setFocus();
    });

    auto *save = new GuestPrimaryButton(m_palette, tr_("save"), [this] { import(); });
    save->setObjectName(QStringLiteral("importSave"));
    save->setAccessibleName(tr_("save"));
    col->addWidget(card({keyField, phrase,
                         iconLine(QStringLiteral("phone"), tr_("save_on_device"), m_palette.textMuted, 13.5,
                                  m_palette.textMuted),
                         save},
                        16));
    return view;
}

QWidget *AdminKeyPage::keyTile(const QString &iconName, const QString &caption, const QString &value,
                               const QString &name)
{
    return keykit::keyTile(m_palette, iconName, caption, value, name, tr_("copied"));
}

// Shows the key and the phrase in readable form, straight after runActivate(). The close button
// leads to the display view, which shows neither of them.
QWidget *AdminKeyPage::buildTmp()
{
    auto *view = new QWidget;
    QVBoxLayout *col = viewColumn(view, QStringLiteral("keyTmp"));
    col->addWidget(header(tr_("title"), QString(), false, {}));
    auto *notice = new GuestNotice(m_palette, guestIcon(QStringLiteral("warning")), tr_("keys_shown_once"));
    notice->setAccessibleName(tr_("keys_shown_once"));
    col->addWidget(notice);
    // setStatus() is public, so this view can be asked for without any material; the tiles then
    // get empty texts.
    const QString readable = m_material ? m_material->secretKeyReadable() : QString();
    const QString phrase = m_material ? m_material->phrase : QString();
    col->addWidget(keyTile(QStringLiteral("key"), tr_("security_key"), readable, QStringLiteral("tmpKey")));
    col->addWidget(keyTile(QStringLiteral("password"), tr_("your_secret_phrase"), phrase, QStringLiteral("tmpPhrase")));
    col->addWidget(pdfButton(tr_("generate_pdf"), QStringLiteral("generatePdf"), false));
    auto *close = new GuestSecondaryButton(m_palette, guestIcon(QStringLiteral("check")), tr_("close"),
                                           [this] { setStatus(Status::display); });
    close->setObjectName(QStringLiteral("closeKeys"));
    close->setAccessibleName(tr_("close"));
    col->addWidget(close);
    return view;
}

GuestPrimaryButton *AdminKeyPage::pdfButton(const QString &label, const QString &name, bool checkPhrase)
{
    auto *pdf = new GuestPrimaryButton(m_palette, label, [this, checkPhrase] { runPdf(checkPhrase); });
    pdf->setObjectName(name);
    pdf->setButtonIcon(icon(QStringLiteral("pdf")));
    pdf->setAccessibleName(label);
    // A button built during a run starts out busy, so a redraw does not make the certificate look
    // available again.
    pdf->setBusy(m_busy);
    m_pdfButton = pdf;
    return pdf;
}

QWidget *AdminKeyPage::buildDisplay()
{
    auto *view = new QWidget;
    QVBoxLayout *col = viewColumn(view, QStringLiteral("keyDisplay"));
    // Without the page title, the header says what the key is for rather
    // than standing empty beside its picture.
    col->addWidget(header(m_showTitle ? tr_("title") : QString(), m_showTitle ? QString() : tr_("subtitle"), true, {}));
    col->addWidget(card({iconLine(QStringLiteral("verified"), tr_("keys_active"), m_palette.accent)}));

    // Enter in the field and the button below both run runPdf(true), so neither prints without the
    // phrase check.
    GuestField *field = phraseField(&m_reprintField, QStringLiteral("reprintPhrase"), m_reprintPhraseHidden,
                                    &m_reprintPhraseHidden, [this] { runPdf(true); });
    GuestPrimaryButton *pdf = pdfButton(tr_("reprint_pdf"), QStringLiteral("reprintPdf"), true);
    col->addWidget(card({iconLine(QStringLiteral("print"), tr_("reprint_info"), m_palette.text), field, pdf}, 16));

    // The link button takes its colour from the palette's link entry, so a changed copy turns this
    // one link to the error colour and leaves m_palette as it is for the others.
    GuestPalette danger = m_palette;
    danger.link = m_palette.error;
    auto *remove = new GuestLinkButton(danger, tr_("delete_keys_link"), [this] { confirmDelete(); },
                                       icon(QStringLiteral("delete")));
    remove->setObjectName(QStringLiteral("deleteKeys"));
    remove->setAccessibleName(tr_("delete_keys_link"));
    col->addWidget(remove, 0, Qt::AlignHCenter);
    return view;
}
