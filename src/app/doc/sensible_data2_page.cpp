/*
 * Edits one text of a document that may be stored sealed with the user's personal key. load()
 * looks for the key, then either fills the editor with the readable text or sets m_lock, which
 * puts an explanatory card in the editor's place. Typing and the encryption switch change the
 * editor and m_current, and updateChrome() redraws the bar and the card from that state.
 * runSubmit() seals the text when the flag is on, hands m_current to the save routine and pops
 * with the plain text. The coroutines must check that the page still exists after each wait.
 */
#include "app/doc/sensible_data2_page.h"

#include "app/admin/key_setup2_page.h"
#include "app/doc/doc_editor_kit.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "helpers/secret_key.h"
#include "providers/memory_data_provider.h"
#include "services/clipboard.h"
#include "services/secret_service.h"
#include "guest/guest_ui/guest_scroll_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using guestcolor::withOpacity;

namespace {
// Widest the body (encryption card with editor or locked card) may grow; the page itself has no
// such limit.
constexpr int kContentMaxWidth = 860;
constexpr int kLockedMaxWidth = 440;
// Used for the messages a user needs time to read: a failed encryption, and whatever the paste
// reports.
constexpr int kSnackLongMs = 4000;
constexpr int kKeySetupFadeMs = 300;

// The lighter green goes on dark backgrounds and the deeper one on light ones, so both the text
// and the thin border drawn in it stay readable. The leading FF is the alpha, which fromRgba()
// takes from the value.
QColor okColor(const GuestPalette &palette)
{
    return QColor::fromRgba(palette.isDark ? 0xFF4ADE80 : 0xFF15803D);
}

QColor warnColor(const GuestPalette &palette)
{
    return QColor::fromRgba(palette.isDark ? 0xFFFBBF24 : 0xFFB45309);
}

// Sets the palette role that QLabel draws its text with. A copy of the widget's own palette is
// changed and put back, so its other roles stay as they were.
void setTextColor(QWidget *w, const QColor &color)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    w->setPalette(pal);
}

// The round badge of the encryption card: a shield, filled while the text is
// encrypted.
class ShieldBadge : public QWidget {
public:
    // The fixed 44 by 44 size is what the icon offset in paintEvent() relies on: a 22 pixel icon
    // at 11,11 leaves (44 - 22) / 2 = 11 on each side. Change the three together.
    ShieldBadge() { setFixedSize(44, 44); }
    void setState(bool on, const QColor &color, const QColor &line)
    {
        m_on = on;
        m_color = color;
        m_line = line;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is one pixel wide and centred on its path, so the rectangle below is pulled in
        // by half a pixel to keep the whole stroke inside the widget and on pixel boundaries.
        p.setPen(QPen(m_on ? withOpacity(m_color, 0.5) : m_line, 1));
        p.setBrush(withOpacity(m_color, m_on ? 0.16 : 0.06));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        guestDrawIcon(p, editorIcon(m_on ? QStringLiteral("shield_filled") : QStringLiteral("shield")),
                      QPointF(11, 11), 22, m_color);
    }

private:
    bool m_on = false;
    QColor m_color;
    QColor m_line;
};

// The on/off switch of the encryption card.
class EncryptionSwitch : public QAbstractButton {
public:
    EncryptionSwitch(const GuestPalette &palette, const QColor &on) : m_palette(palette), m_on(on)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(48, 28);
        // Takes focus from the Tab key but not from a click, so switching encryption with the
        // mouse leaves the caret in the editor.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 48 by 28 widget gives a track 46 wide and 22 high, starting at 1,3. The knob is then
        // 22 - 4 = 18 across and sits at x = 3 when off and at 47 - 2 - 18 = 27 when on, two
        // pixels from the track's edge either way.
        const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? m_on : withOpacity(m_palette.textSoft, 0.35));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const qreal d = track.height() - 4;
        const qreal x = isChecked() ? track.right() - 2 - d : track.left() + 2;
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, track.top() + 2, d, d));
        // The button paints itself entirely, so without this ring a keyboard user would not see
        // that the switch has the focus.
        if (hasFocus()) {
            p.setPen(QPen(m_palette.focus, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2, track.height() / 2);
        }
    }

private:
    GuestPalette m_palette;
    QColor m_on;
};

// A rounded card with a coloured border, painted under its children.
class BorderCard : public QWidget {
public:
    // Only stores the colours and asks for a repaint; updateChrome() calls it on each refresh, so
    // the border follows the encryption flag. Until the first call both colours are invalid, which
    // goes unseen because the body is hidden while loading.
    void setColors(const QColor &fill, const QColor &border)
    {
        m_fill = fill;
        m_border = border;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_border, 1));
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QColor m_fill;
    QColor m_border;
};

// Builds a label without a parent: the layout it is added to must take it over. Plain text is
// forced because QLabel otherwise guesses the format and could read markup into a string.
QLabel *wrappedLabel(const QString &name, const QFont &font, const QColor &color)
{
    auto *l = new QLabel;
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(font);
    setTextColor(l, color);
    return l;
}
} // namespace

// The rows are built once, on the first call, and shared afterwards. t() searches a single table
// before falling back on guestT(), so a key added here needs a row in labelsFR() and labelsES() as
// well.
const QList<LabelModel> &SensibleData2Page::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({
        {"locked_other_title", "Encrypted by its author"},
        {"locked_other_text", "This data was encrypted by the author of the document with their personal key. Only they can read it."},
        {"title", "Personal Sensitive Data"},
        {"unable_encrypt", "Unable to encrypt: either there is no key, or your keys are incorrect. Nothing was saved."},
        {"clipboard_empty", "Clipboard is empty"},
        {"text_pasted", "Text pasted"},
        {"text_cleared", "Text cleared"},
        {"paste_clipboard", "Paste from clipboard"},
        {"clear", "Clear"},
        {"undo", "Undo"},
        {"redo", "Redo"},
        {"submit", "Done"},
        {"close", "Close"},
        {"ok", "OK"},
        {"start_typing", "Account numbers, codes, IDs… only what you need."},
        {"modified", "Unsaved changes"},
        {"no_changes", "No changes"},
        {"create_keys", "Create your key"},
        {"setup_key", "Set up my personal key"},
        {"check_key", "Check my personal key"},
        {"enc_on", "Encrypted with your personal key"},
        {"enc_off", "Not encrypted"},
        {"enc_on_text", "Encrypted on this device before it is sent. Only someone with your personal key can read it."},
        {"enc_off_text", "Stored like the rest of the document. Turn on encryption to protect it with your personal key."},
        {"enc_turned_off", "This data was encrypted. If you validate, it will be saved without end-to-end encryption."},
        {"need_keys", "To encrypt your personal sensitive data, you must first create your personal key. Encryption is only possible on a new document or on a document you created."},
        {"enc_author_only", "Only the author of this document can encrypt this data."},
        {"locked_nokey_title", "Your personal key is not on this device"},
        {"locked_nokey_text", "This content is encrypted with your personal key. Restore your key on this device to read or edit it."},
        {"locked_wrongkey_title", "This key cannot open this content"},
        {"locked_wrongkey_text", "The key on this device is not the one used to encrypt this data. Restore the original key to read or edit it."},
        {"locked_safe", "Your encrypted data is untouched: nothing can be changed until it can be decrypted."},
        {"microphone", "Dictate"},
        {"enable_mic_title", "Enable microphone access"},
        {"enable_mic_message", "To use voice features in this app, microphone access is required.\n\nPlease enable microphone permission in your device settings:\n\n1. Open Settings on your Android device\n2. Go to Apps (or Applications)\n3. Select Hearthbox\n4. Tap Permissions\n5. Enable Microphone"},
        {"enable_mic_message_ios", "To use voice features in this app, microphone and speech recognition access are required.\n\n1. Open Settings on your iPhone\n2. Scroll down and select Hearthbox\n3. Enable Microphone and Speech Recognition"},
        {"discard_title", "Discard your changes?"},
        {"discard_text", "You have changes that have not been validated. They will be lost."},
        {"keep_editing", "Keep editing"},
        {"discard", "Discard"},
    });
    return rows;
}

// Must keep the same keys as labelsEN(); the order of the rows is the same too, which makes the
// three tables easy to compare side by side.
const QList<LabelModel> &SensibleData2Page::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"locked_other_title", "Chiffré par son auteur"},
        {"locked_other_text", "Ces données ont été chiffrées par l'auteur du document avec sa clé personnelle. Lui seul peut les lire."},
        {"title", "Données personnelles sensibles"},
        {"unable_encrypt", "Chiffrement impossible : soit il n'y a pas de clé, soit vos clés sont incorrectes. Rien n'a été enregistré."},
        {"clipboard_empty", "Le presse-papiers est vide"},
        {"text_pasted", "Texte collé"},
        {"text_cleared", "Texte effacé"},
        {"paste_clipboard", "Coller depuis le presse-papiers"},
        {"clear", "Effacer"},
        {"undo", "Annuler"},
        {"redo", "Rétablir"},
        {"submit", "Valider"},
        {"close", "Fermer"},
        {"ok", "OK"},
        {"start_typing", "Numéros de compte, codes, identifiants… uniquement le nécessaire."},
        {"modified", "Modifications non validées"},
        {"no_changes", "Aucune modification"},
        {"create_keys", "Créer votre clé"},
        {"setup_key", "Configurer ma clé personnelle"},
        {"check_key", "Vérifier ma clé personnelle"},
        {"enc_on", "Chiffré avec votre clé personnelle"},
        {"enc_off", "Non chiffré"},
        {"enc_on_text", "Chiffré sur cet appareil avant l'envoi. Seule une personne disposant de votre clé personnelle peut le lire."},
        {"enc_off_text", "Enregistré comme le reste du document. Activez le chiffrement pour le protéger avec votre clé personnelle."},
        {"enc_turned_off", "Ces données étaient chiffrées. Si vous validez, elles seront enregistrées sans chiffrement de bout en bout."},
        {"need_keys", "Pour chiffrer vos données personnelles sensibles, vous devez d'abord créer votre clé personnelle. Le chiffrement n'est possible que sur un nouveau document ou sur un document dont vous êtes l'auteur."},
        {"enc_author_only", "Seul l'auteur de ce document peut chiffrer ces données."},
        {"locked_nokey_title", "Votre clé personnelle n'est pas sur cet appareil"},
        {"locked_nokey_text", "Ce contenu est chiffré avec votre clé personnelle. Restaurez votre clé sur cet appareil pour le lire ou le modifier."},
        {"locked_wrongkey_title", "Cette clé ne peut pas ouvrir ce contenu"},
        {"locked_wrongkey_text", "La clé présente sur cet appareil n'est pas celle qui a servi à chiffrer ces données. Restaurez la clé d'origine pour les lire ou les modifier."},
        {"locked_safe", "Vos données chiffrées sont intactes : rien ne peut être modifié tant qu'elles ne peuvent pas être déchiffrées."},
        {"microphone", "Dicter"},
        {"enable_mic_title", "Activez l'accès au microphone"},
        {"enable_mic_message", "Pour utiliser les fonctionnalités vocales de cette application, l'accès au microphone est nécessaire.\n\nVeuillez autoriser le microphone dans les paramètres de votre appareil\u00A0:\n\n1. Ouvrez les Paramètres de votre appareil Android\n2. Allez dans Applications\n3. Sélectionnez Hearthbox\n4. Appuyez sur Autorisations\n5. Activez le Microphone"},
        {"enable_mic_message_ios", "Pour utiliser les fonctionnalités vocales de cette application, l'accès au microphone et à la reconnaissance vocale est nécessaire.\n\n1. Ouvrez les Réglages de votre iPhone\n2. Faites défiler et sélectionnez Hearthbox\n3. Activez Microphone et Reconnaissance vocale"},
        {"discard_title", "Abandonner vos modifications ?"},
        {"discard_text", "Vous avez des modifications non validées. Elles seront perdues."},
        {"keep_editing", "Continuer"},
        {"discard", "Abandonner"},
    });
    return rows;
}

// Holds the same keys as the other two tables. The texts state what the code does with the data
// (encrypted before it is sent, nothing saved on a failure), so a change in runSubmit() or load()
// may call for new wording in all three.
const QList<LabelModel> &SensibleData2Page::labelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"locked_other_title", "Cifrado por su autor"},
        {"locked_other_text", "Estos datos fueron cifrados por el autor del documento con su clave personal. Solo él puede leerlos."},
        {"title", "Datos personales sensibles"},
        {"unable_encrypt", "No se puede cifrar: o no hay ninguna clave, o tus claves son incorrectas. No se guardó nada."},
        {"clipboard_empty", "El portapapeles está vacío"},
        {"text_pasted", "Texto pegado"},
        {"text_cleared", "Texto borrado"},
        {"paste_clipboard", "Pegar desde el portapapeles"},
        {"clear", "Borrar"},
        {"undo", "Deshacer"},
        {"redo", "Rehacer"},
        {"submit", "Aceptar"},
        {"close", "Cerrar"},
        {"ok", "OK"},
        {"start_typing", "Números de cuenta, códigos, identificadores… solo lo necesario."},
        {"modified", "Cambios sin validar"},
        {"no_changes", "Sin cambios"},
        {"create_keys", "Crear tu clave"},
        {"setup_key", "Configurar mi clave personal"},
        {"check_key", "Verificar mi clave personal"},
        {"enc_on", "Cifrado con tu clave personal"},
        {"enc_off", "Sin cifrar"},
        {"enc_on_text", "Cifrado en este dispositivo antes de enviarse. Solo alguien con tu clave personal puede leerlo."},
        {"enc_off_text", "Se guarda como el resto del documento. Activa el cifrado para protegerlo con tu clave personal."},
        {"enc_turned_off", "Estos datos estaban cifrados. Si aceptas, se guardarán sin cifrado de extremo a extremo."},
        {"need_keys", "Para cifrar tus datos personales sensibles, primero debes crear tu clave personal. El cifrado solo es posible en un documento nuevo o en un documento del que eres autor."},
        {"enc_author_only", "Solo el autor de este documento puede cifrar estos datos."},
        {"locked_nokey_title", "Tu clave personal no está en este dispositivo"},
        {"locked_nokey_text", "Este contenido está cifrado con tu clave personal. Restaura tu clave en este dispositivo para leerlo o modificarlo."},
        {"locked_wrongkey_title", "Esta clave no puede abrir este contenido"},
        {"locked_wrongkey_text", "La clave de este dispositivo no es la que se usó para cifrar estos datos. Restaura la clave original para leerlos o modificarlos."},
        {"locked_safe", "Tus datos cifrados están intactos: no se puede modificar nada hasta que puedan descifrarse."},
        {"microphone", "Dictar"},
        {"enable_mic_title", "Activa el acceso al micrófono"},
        {"enable_mic_message", "Para usar las funciones de voz de esta aplicación, se necesita acceso al micrófono.\n\nActiva el permiso del micrófono en la configuración de tu dispositivo:\n\n1. Abre Ajustes en tu dispositivo Android\n2. Ve a Aplicaciones\n3. Selecciona Hearthbox\n4. Toca Permisos\n5. Activa el Micrófono"},
        {"enable_mic_message_ios", "Para usar las funciones de voz de esta aplicación, se necesita acceso al micrófono y al reconocimiento de voz.\n\n1. Abre Ajustes en tu iPhone\n2. Desplázate y selecciona Hearthbox\n3. Activa Micrófono y Reconocimiento de voz"},
        {"discard_title", "¿Descartar tus cambios?"},
        {"discard_text", "Tienes cambios sin validar. Se perderán."},
        {"keep_editing", "Seguir editando"},
        {"discard", "Descartar"},
    });
    return rows;
}

// Looks the key up in the table for the session's language and hands it to guestT() when the row
// is not found there. The language is read on each call, but texts set once in the constructor
// keep the language they were built with. Being static, it can be passed as &t to the bar, the
// snack helpers and the leave dialog.
QString SensibleData2Page::t(const QString &key)
{
    const auto *table = labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    if (std::optional<QString> v = labelValue(table, key))
        return *v;
    return guestT(key);
}

SensibleData2Page::SensibleData2Page(DocModel doc, std::function<void(const DocModel &)> save, QWidget *parent) : Page(parent), m_doc(std::move(doc)), m_save(std::move(save))
{
    setObjectName(QStringLiteral("SensibleData2Page"));
    // The page's changes go to m_current: the flag from setEncrypted(), the description from
    // runSubmit(). m_doc is not written after this point.
    m_current = m_doc.deepCopy();
    const GuestPalette palette = guestPalette();
    QVBoxLayout *col = editorScreenColumn(this);

    m_bar = new EditorTopBar(palette, {t(QStringLiteral("title")), QStringLiteral("close"), QStringLiteral("submit"), true},
                             &t, [this] { cancel(); }, [this] { submit(); });
    m_bar->addTo(col);

    // Content: the loader, or the encryption card above the editor or the
    // locked card.
    auto *contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(16, 16, 16, 16);
    m_loader = new GuestOrbitLoader(palette.accent, 56);
    m_loader->setObjectName(QStringLiteral("loader"));
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setMaximumWidth(kContentMaxWidth);
    m_body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The loader and the body share this row and updateChrome() shows one at a time. A hidden
    // widget takes no room in a layout, so the visible one gets the whole row.
    contentRow->addWidget(m_loader, 0, Qt::AlignCenter);
    contentRow->addWidget(m_body, 1);
    col->addLayout(contentRow, 1);

    auto *bodyCol = new QVBoxLayout(m_body);
    bodyCol->setContentsMargins(0, 0, 0, 0);
    bodyCol->setSpacing(14);

    auto *card = new BorderCard;
    m_card = card;
    m_card->setObjectName(QStringLiteral("encryptionCard"));
    auto *cardCol = new QVBoxLayout(m_card);
    cardCol->setContentsMargins(16, 14, 16, 14);
    cardCol->setSpacing(10);
    auto *cardRow = new QHBoxLayout;
    cardRow->setSpacing(14);
    auto *badge = new ShieldBadge;
    m_badge = badge;
    cardRow->addWidget(m_badge, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_heading = wrappedLabel(QStringLiteral("encHeading"), guestFont(15.5, 700), palette.text);
    m_explanation = wrappedLabel(QStringLiteral("encText"), guestFont(13.5, 400), palette.textMuted);
    texts->addWidget(m_heading);
    texts->addWidget(m_explanation);
    cardRow->addLayout(texts, 1);
    auto *sw = new EncryptionSwitch(palette, okColor(palette));
    m_switch = sw;
    m_switch->setObjectName(QStringLiteral("encryptionSwitch"));
    // Listens to clicked, not toggled: updateChrome() calls setChecked() to match the flag, which
    // emits toggled but not clicked. With toggled, a plain refresh could run setEncrypted() again
    // and report an edit nobody made.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { setEncrypted(on); });
    cardRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    auto *createKeys = new GuestLinkButton(palette, t(QStringLiteral("create_keys")), [this] { openKeySetup(); },
                                           editorIcon(QStringLiteral("key")));
    m_createKeys = createKeys;
    m_createKeys->setObjectName(QStringLiteral("createKeys"));
    m_createKeys->setAccessibleName(t(QStringLiteral("create_keys")));
    cardRow->addWidget(m_createKeys, 0, Qt::AlignVCenter);
    cardCol->addLayout(cardRow);

    m_warning = new QWidget;
    m_warning->setObjectName(QStringLiteral("encTurnedOff"));
    auto *warnRow = new QHBoxLayout(m_warning);
    warnRow->setContentsMargins(12, 10, 12, 10);
    warnRow->setSpacing(10);
    warnRow->addWidget(new GuestTintedIcon(editorIcon(QStringLiteral("warning")), 20, warnColor(palette)), 0, Qt::AlignTop);
    QLabel *warnText = wrappedLabel(QStringLiteral("encTurnedOffText"), guestFont(13.5, 500), warnColor(palette));
    warnText->setText(t(QStringLiteral("enc_turned_off")));
    warnText->setAccessibleName(warnText->text());
    warnRow->addWidget(warnText, 1);
    // A plain QWidget does not paint its palette's Window colour unless this is on; without it the
    // tinted background set below would not show.
    m_warning->setAutoFillBackground(true);
    QPalette wpal = m_warning->palette();
    wpal.setColor(QPalette::Window, withOpacity(warnColor(palette), 0.12));
    m_warning->setPalette(wpal);
    cardCol->addWidget(m_warning);
    bodyCol->addWidget(m_card);

    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setPlaceholderText(t(QStringLiteral("start_typing")));
    m_editor->setAccessibleName(t(QStringLiteral("title")));
    m_editor->setFont(guestFont(15.5, 400));
    // Asks on-screen keyboards not to keep the typed text in their dictionaries, not to suggest
    // words, and not to capitalise by themselves, which would spoil codes and account numbers.
    // These are hints, and it is up to the input method to follow them.
    m_editor->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase);
    // HexArgb keeps the alpha in the colour names; the default name() format would drop it and
    // turn the 45 % focus border into a solid one.
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                                           "border-radius: 14px; padding: 12px; }"
                                           "QPlainTextEdit:focus { border: 2px solid %4; }")
                                .arg(palette.surface.name(QColor::HexArgb), palette.text.name(QColor::HexArgb),
                                     palette.line.name(QColor::HexArgb),
                                     withOpacity(palette.focus, 0.45).name(QColor::HexArgb)));
    bodyCol->addWidget(m_editor, 1);

    auto *lockedScroll = new QScrollArea;
    guestThinScrollBars(lockedScroll, guestPalette());
    lockedScroll->setObjectName(QStringLiteral("lockedScroll"));
    lockedScroll->setWidgetResizable(true);
    lockedScroll->setFrameShape(QFrame::NoFrame);
    lockedScroll->viewport()->setAutoFillBackground(false);
    m_lockedHost = new QWidget;
    m_lockedHost->setAutoFillBackground(false);
    m_lockedLayout = new QVBoxLayout(m_lockedHost);
    m_lockedLayout->setContentsMargins(0, 12, 0, 12);
    lockedScroll->setWidget(m_lockedHost);
    // Needed a second time: QScrollArea::setWidget() switches the widget's background filling back
    // on, and the host would then paint over the page's background.
    m_lockedHost->setAutoFillBackground(false);
    bodyCol->addWidget(lockedScroll, 1);
    // Keeps a way from the host back to its scroll area, since no member holds the latter.
    // updateChrome() reads this property to hide the whole area; hiding only the host would leave
    // an empty area taking space beside the editor.
    m_lockedHost->setProperty("scroll", QVariant::fromValue<QObject *>(lockedScroll));

    m_snack = new EditorSnack(this);

    // Paste and clear go through the page's own methods, which check isEditable() first, rather
    // than straight to the editor.
    m_bar->bindTextTools(m_editor, [this] { paste(); }, [this] { clear(); });
    // The load fills the box with its signals blocked: every change heard
    // here is the member's.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        emit edited();
        updateChrome();
    });
    addEditorShortcuts(this, [this] { submit(); }, [this] { cancel(); });
    m_leave = new EditorLeave(this, &t);
    // Until the lock is decided nothing can take the keyboard but the top bar.
    setFocusPolicy(Qt::StrongFocus);

    // These two calls must stay last. A QCoro task runs at once up to its first real wait, so
    // load() may reach the editor, the locked layout and the bar before the constructor returns.
    // updateChrome() comes first so that the loader is up while the key is being read.
    updateChrome();
    load();
}

SensibleData2Page::~SensibleData2Page() = default;

// Tells whether this user may decide on encryption. A document without a keyDoc has not been
// stored yet, so whoever writes it may; otherwise only its author may. load() also uses this to
// tell another person's sealed text from one's own.
bool SensibleData2Page::canToggle() const
{
    if (m_current.keyDoc.isEmpty())
        return true;
    return m_current.keyAuthor == MemoryDataProvider::instance().currentUser().keyUser;
}

// Compares with what was loaded instead of remembering that something happened. Typing "abcd" over
// a loaded "abc" counts as a change, and deleting the "d" again makes it none; the same goes for
// turning the switch off and on. While loading or locked there is nothing the user could have
// changed, so the answer is false.
bool SensibleData2Page::hasChanges() const
{
    if (m_loading || m_lock != Lock::None)
        return false;
    return m_editor->toPlainText() != m_loadedText || m_current.isDescriptionEncrypted != m_loadedEncrypted;
}

QCoro::Task<void> SensibleData2Page::load()
{
    // The page can be destroyed during any co_await here. This pointer then turns null, and it is
    // tested after each wait before a member is touched. Results are kept in locals until the last
    // wait is over, so the page goes from loading to its final state in one step.
    QPointer<SensibleData2Page> self(this);
    bool hasKey = false;
    Lock lock = Lock::None;
    QString text;
    try {
        std::optional<SecretKey> key = co_await SecretService().getKey();
        hasKey = key.has_value();
    } catch (const std::exception &) {
        // An unreadable key store counts as no key on this machine.
        hasKey = false;
    }
    if (!self)
        co_return;
    // An encrypted flag with an empty description has nothing to decrypt and takes the else
    // branch: the editor opens empty and unlocked, even without a key. This matches runSubmit(),
    // which stores an empty text unsealed.
    if (m_current.isDescriptionEncrypted && !m_current.description.isEmpty()) {
        // Authorship is tested before the key. A reader who has a key of their own would otherwise
        // have it tried on the author's text and be told that it is the wrong one, with advice to
        // restore a key that could not help.
        if (!canToggle()) {
            lock = Lock::OtherUser;
        } else if (!hasKey) {
            lock = Lock::NoKey;
        } else {
            try {
                std::optional<QString> plain = co_await SecretService().decrypt(m_current.description);
                if (plain)
                    text = *plain;
                else
                    lock = Lock::NoKey;
            } catch (const SecretError &) {
                // Only a SecretError is taken as a key that does not fit. An empty result or
                // another exception ends as NoKey, because the user should then see to the key on
                // this device rather than look for a different one.
                lock = Lock::WrongKey;
            } catch (const std::exception &) {
                // The key store failed while the key was read again.
                lock = Lock::NoKey;
            }
            if (!self)
                co_return;
        }
    } else {
        text = m_current.description;
    }
    m_hasKey = hasKey;
    m_lock = lock;
    // When locked, the editor stays empty and the sealed text remains only in
    // m_current.description, where a later load() finds it again.
    m_loadedText = lock == Lock::None ? text : QString();
    m_loadedEncrypted = m_current.isDescriptionEncrypted;
    {
        // Blocks textChanged while the box is filled, so the load does not emit edited().
        // updateChrome() is therefore called by hand further down.
        const QSignalBlocker block(m_editor);
        m_editor->setPlainText(m_loadedText);
    }
    // Makes the loaded text the oldest state undo can reach, so Undo cannot empty the box right
    // after opening.
    m_editor->document()->clearUndoRedoStacks();
    m_editor->moveCursor(QTextCursor::End);
    // Must come before updateChrome(), which stops early while loading and would leave the body
    // hidden.
    m_loading = false;
    buildLockedCard();
    updateChrome();
    if (m_lock == Lock::None) {
        // The focus waits for the next turn of the event loop, when the editor just made visible
        // can take it. The page may be gone or no longer editable by then, hence both checks.
        QTimer::singleShot(0, this, [self] {
            if (self && self->isEditable())
                self->m_editor->setFocus(Qt::OtherFocusReason);
        });
    }
}

// Rebuilds the card shown in place of the editor from m_lock. It can run more than once, since
// load() runs again after a visit to the key setup, so it first removes the previous card and its
// layout row; with Lock::None it stops there.
void SensibleData2Page::buildLockedCard()
{
    if (m_lockedCard) {
        m_lockedCard->hide();
        // Deleted later rather than now, as events for the card or its button may still be
        // pending; hiding it makes it disappear at once.
        m_lockedCard->deleteLater();
        m_lockedCard = nullptr;
        // takeAt() passes ownership of the item to the caller. The loop frees the row layout, its
        // two stretches and the item that wrapped the card, but not the card widget itself, which
        // deleteLater() handles.
        while (QLayoutItem *item = m_lockedLayout->takeAt(0)) {
            if (QLayout *inner = item->layout())
                while (QLayoutItem *child = inner->takeAt(0))
                    delete child;
            delete item;
        }
    }
    if (m_lock == Lock::None)
        return;
    const GuestPalette palette = guestPalette();
    m_lockedCard = new QWidget;
    m_lockedCard->setObjectName(QStringLiteral("lockedCard"));
    m_lockedCard->setMaximumWidth(kLockedMaxWidth);
    auto *col = new QVBoxLayout(m_lockedCard);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    QString icon, heading, text;
    switch (m_lock) {
    case Lock::OtherUser:
        icon = QStringLiteral("lock");
        heading = QStringLiteral("locked_other_title");
        text = QStringLiteral("locked_other_text");
        break;
    case Lock::NoKey:
        icon = QStringLiteral("key_off");
        heading = QStringLiteral("locked_nokey_title");
        text = QStringLiteral("locked_nokey_text");
        break;
    // Lock::None has already returned above; it is listed here only to make the switch complete.
    case Lock::WrongKey:
    case Lock::None:
        icon = QStringLiteral("lock_person");
        heading = QStringLiteral("locked_wrongkey_title");
        text = QStringLiteral("locked_wrongkey_text");
        break;
    }
    auto *iconBadge = new GuestIconBadge(palette, editorIcon(icon));
    iconBadge->setObjectName(QStringLiteral("lockedIcon"));
    col->addWidget(iconBadge, 0, Qt::AlignHCenter);
    QLabel *h = wrappedLabel(QStringLiteral("lockedTitle"), guestFont(19, 800), palette.text);
    h->setText(t(heading));
    h->setAccessibleName(h->text());
    h->setAlignment(Qt::AlignHCenter);
    col->addWidget(h);
    QLabel *body = wrappedLabel(QStringLiteral("lockedText"), guestFont(14.5, 400), palette.textMuted);
    body->setText(t(text));
    body->setAccessibleName(body->text());
    body->setAlignment(Qt::AlignHCenter);
    col->addWidget(body);
    // The reassurance and the key button are for people who can act on them. For another person's
    // text no key setup would help, so that card has only its icon and two texts.
    if (m_lock != Lock::OtherUser) {
        auto *notice = new GuestNotice(palette, editorIcon(QStringLiteral("shield_check")), t(QStringLiteral("locked_safe")));
        notice->setObjectName(QStringLiteral("lockedSafe"));
        notice->setAccessibleName(notice->text());
        col->addWidget(notice);
    }
    if (m_lock != Lock::OtherUser && canToggle()) {
        const QString label = t(m_lock == Lock::NoKey ? QStringLiteral("setup_key") : QStringLiteral("check_key"));
        auto *button = new GuestPrimaryButton(palette, label, [this] { openKeySetup(); });
        button->setObjectName(QStringLiteral("lockedKeyButton"));
        button->setButtonIcon(editorIcon(QStringLiteral("key")));
        button->setAccessibleName(label);
        col->addWidget(button);
    }
    // Centred at most 440 wide; stretches (not alignment) keep the wrapped
    // texts' heights.
    m_lockedCard->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // With 860 pixels available the card stops at 440 and the stretches share the other 420, about
    // 210 on each side. At 300 pixels the 100 to 1 ratio leaves the card nearly the full width.
    row->addWidget(m_lockedCard, 100);
    row->addStretch(1);
    m_lockedLayout->addLayout(row);
    m_lockedLayout->addStretch(1);
}

// Derives every visible state from the members, so it can be called after any change and in any
// number. Code that changes m_loading, m_saving, m_lock, m_hasKey, m_compact or the encryption
// flag has to call it, or the screen keeps showing the old state.
void SensibleData2Page::updateChrome()
{
    const GuestPalette palette = guestPalette();
    const bool editable = isEditable();
    const bool changes = hasChanges();
    const bool on = m_current.isDescriptionEncrypted;
    m_bar->changeLine()->setState(changes, t(changes ? QStringLiteral("modified") : QStringLiteral("no_changes")));
    m_bar->undoButton()->setVisible(editable && !m_compact);
    m_bar->redoButton()->setVisible(editable && !m_compact);
    m_bar->pasteButton()->setVisible(editable);
    m_bar->clearButton()->setVisible(editable && !m_editor->toPlainText().isEmpty());
    EditorDoneButton *done = m_bar->doneButton();
    // The lock icon tells before the press that the text will be sealed; the tick stands for a
    // plain save.
    done->setButtonIcon(editorIcon(on ? QStringLiteral("lock") : QStringLiteral("check")));
    done->setCompact(m_compact);
    done->setBusy(m_saving);
    done->setEnabled(editable && !m_saving);
    done->setFaded(!editable);

    m_loader->setVisible(m_loading);
    m_body->setVisible(!m_loading);
    // Until load() has finished, the lock and the key are not known and the card could state
    // something untrue. The body is hidden meanwhile, and load() calls this again at its end.
    if (m_loading)
        return;

    static_cast<ShieldBadge *>(m_badge)->setState(on, on ? okColor(palette) : palette.textMuted, palette.line);
    static_cast<BorderCard *>(m_card)->setColors(palette.surface, on ? withOpacity(okColor(palette), 0.55) : palette.line);
    m_heading->setText(t(on ? QStringLiteral("enc_on") : QStringLiteral("enc_off")));
    m_heading->setAccessibleName(m_heading->text());
    QString explanation;
    // The order matters. A locked text is encrypted whatever the key situation; then someone who
    // is not the author is told why there is no switch; then the state is described if there is a
    // key or the flag is on. What remains, an allowed user with no key and the flag off, is asked
    // to create one.
    if (m_lock != Lock::None)
        explanation = QStringLiteral("enc_on_text");
    else if (!canToggle() && !on)
        explanation = QStringLiteral("enc_author_only");
    else if (m_hasKey || on)
        explanation = on ? QStringLiteral("enc_on_text") : QStringLiteral("enc_off_text");
    else
        explanation = QStringLiteral("need_keys");
    m_explanation->setText(t(explanation));
    m_explanation->setAccessibleName(m_explanation->text());
    const bool showSwitch = canToggle() && m_hasKey && m_lock == Lock::None;
    m_switch->setVisible(showSwitch);
    m_switch->setChecked(on);
    m_switch->setAccessibleName(m_heading->text());
    // Offered only where a key is the one thing missing. On a new document without a key, the link
    // takes the place of the switch; on a text locked for want of a key the flag is on, so the
    // link stays hidden and the locked card's own button leads to the setup.
    m_createKeys->setVisible(!showSwitch && canToggle() && !m_hasKey && !on);
    // Warns only when protection is being removed: a text loaded as encrypted and now switched
    // off. Turning the switch on and off again on a plain text shows nothing.
    m_warning->setVisible(m_loadedEncrypted && !on);

    m_editor->setVisible(m_lock == Lock::None);
    if (QObject *scroll = m_lockedHost->property("scroll").value<QObject *>())
        static_cast<QWidget *>(scroll)->setVisible(m_lock != Lock::None);
}

void SensibleData2Page::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    const bool compact = width() < compactBelow;
    // Refreshes only when the width crosses the limit, not on each step of a window being dragged.
    // Compact mode hides undo and redo and shrinks the done button.
    if (compact != m_compact) {
        m_compact = compact;
        updateChrome();
    }
}

// Changes the flag alone; nothing is sealed or opened until runSubmit(). The guards repeat the
// conditions under which the switch is shown, so a call from elsewhere cannot turn encryption on
// without a key.
void SensibleData2Page::setEncrypted(bool on)
{
    if (!isEditable() || !canToggle() || !m_hasKey)
        return;
    m_current.isDescriptionEncrypted = on;
    emit edited();
    updateChrome();
}

// The shortcut reaches this as well as the button, so the state is checked here and not left to
// the button being disabled. A second press during a save is dropped, and a locked text cannot be
// overwritten by the empty editor.
void SensibleData2Page::submit()
{
    if (m_loading || m_saving || m_lock != Lock::None)
        return;
    runSubmit();
}

QCoro::Task<void> SensibleData2Page::runSubmit()
{
    QPointer<SensibleData2Page> self(this);
    QString text = m_editor->toPlainText();
    // Set before the first wait, so that submit() already refuses a second call while the
    // encryption runs.
    m_saving = true;
    updateChrome();
    QString stored = text;
    // Sealing depends on the flag and on there being some text: "abc" with the flag on is stored
    // sealed, while "" is stored as it is and opens later without a key.
    if (m_current.isDescriptionEncrypted && !text.isEmpty()) {
        std::optional<QString> sealed;
        try {
            sealed = co_await SecretService().encrypt(text);
        } catch (const std::exception &) {
            // A failed encryption is no result: nothing is handed back.
            sealed.reset();
        }
        if (!self)
            co_return;
        // Leaves m_current.description untouched, and the page stays open with the typed text so
        // the user can try again. Falling through here would save the plain text under a flag that
        // says encrypted.
        if (!sealed) {
            m_saving = false;
            updateChrome();
            m_snack->showMessage(t(QStringLiteral("unable_encrypt")), true, kSnackLongMs);
            co_return;
        }
        stored = *sealed;
    }
    m_current.description = stored;
    if (m_save) {
        try {
            m_save(m_current);
        } catch (const std::exception &e) {
            qWarning("SensibleData2Page: the save routine failed: %s", e.what());
        } catch (...) {
            qWarning("SensibleData2Page: the save routine failed");
        }
    }
    m_saving = false;
    if (Navigator *nav = navigator())
        nav->pop(text);
}

void SensibleData2Page::cancel()
{
    // The bar's close button and the cancel shortcut both end here.
    m_leave->leave(hasChanges());
}

void SensibleData2Page::backRefused()
{
    // Asks straight away, without looking at hasChanges() as cancel() does.
    m_leave->ask();
}

void SensibleData2Page::openKeySetup()
{
    // m_inKeySetup stays set until the setup page has been left, so a double press does not open
    // it twice.
    if (m_inKeySetup || !canToggle())
        return;
    runKeySetup();
}

QCoro::Task<void> SensibleData2Page::runKeySetup()
{
    Navigator *nav = navigator();
    // Leaves before m_inKeySetup is set; setting it first would block the key setup for good on a
    // page that has no navigator.
    if (!nav)
        co_return;
    m_inKeySetup = true;
    QPointer<SensibleData2Page> self(this);
    auto *const next = new KeySetup2Page;
    co_await nav->push(next, Transition::fade(kKeySetupFadeMs));
    if (!self)
        co_return;
    m_inKeySetup = false;
    // With an open editor only the presence of the key is read again, which brings the switch in
    // or takes it away. A full load() would put the stored text back and lose what the user has
    // typed.
    if (m_lock == Lock::None) {
        bool hasKey = false;
        try {
            hasKey = (co_await SecretService().getKey()).has_value();
        } catch (const std::exception &) {
            hasKey = false;
        }
        if (!self)
            co_return;
        m_hasKey = hasKey;
        updateChrome();
        co_return;
    }
    // A locked page holds no edits, so everything is loaded afresh with the key that may now be
    // there. The flag goes up first, which shows the loader and makes submit() ignore presses
    // until the new lock is decided.
    m_loading = true;
    updateChrome();
    load();
}

void SensibleData2Page::paste()
{
    if (isEditable())
        pasteIntoEditor(m_editor, m_snack, &t, kSnackLongMs);
}

void SensibleData2Page::clear()
{
    if (isEditable())
        clearEditor(m_editor, m_snack, &t);
}
