/*
 * Turns the vault's entries into two clear-text files, a CSV for other password managers and a
 * page to read, once the member has typed the secret phrase again. pwdExportFlow leads: it opens
 * the phrase dialog, reads the key, decrypts entry by entry, sorts the result, has both texts
 * built in memory and only then writes them. The CSV and page builders touch neither disk nor
 * screen and take the entries in the order given. The language set in MemoryDataProvider picks the
 * wording of dialog, messages and files alike; the one other shared state is a replaceable clock.
 */
#include "app/pwd/pwd_export.h"

#include "app/pwd/pwd_widgets.h"
#include "guest/guest_ui/guest_button_row.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "helpers/helpers.h"
#include "helpers/pwd_texts.h"
#include "providers/memory_data_provider.h"
#include "services/link_launcher.h"
#include "services/local_clock.h"
#include "services/pwd_vault.h"
#include "services/secret_service.h"
#include "services/storage_service.h"
#include "services/user_folders.h"
#include "ui_base/navigation.h"
#include "ui_base/ui_helpers.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

// The English rows also serve every language other than fr and es. The lookup does not fall back
// from one table to another, so a key added here has to be added to the French and Spanish rows as
// well, with {n} and {date} spelled the same.
const QList<LabelModel> &pwdExportLabelsEN()
{
    // Built on the first call and kept for the life of the program, which is what makes returning
    // a reference valid.
    static const QList<LabelModel> rows = labelRows({
        {"export_title", "Export your passwords"},
        {"export_text",
         "Two files will be created: a CSV file you can import into another password manager (Bitwarden, "
         "1Password, Chrome…) and a readable page. Your passwords will be in clear text: keep these files somewhere "
         "safe and delete them when you no longer need them."},
        {"export_phrase", "Enter your secret phrase to confirm."},
        {"secret_phrase", "Secret phrase"},
        {"phrase_incorrect", "Secret phrase is incorrect!"},
        {"export_btn", "Export"},
        {"cancel", "Cancel"},
        {"export_done", "Your passwords have been exported to your Downloads folder."},
        {"export_done_documents", "Your passwords have been exported to your Documents folder."},
        {"export_unreadable", "{n} password(s) could not be read on this device and were not exported."},
        {"export_error", "Unable to export your passwords."},
        {"html_title", "My passwords"},
        {"html_exported", "Exported on {date}"},
        {"html_warning", "This file contains your passwords in clear text. Keep it somewhere safe."},
    });
    return rows;
}

const QList<LabelModel> &pwdExportLabelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"export_title", "Exporter vos mots de passe"},
        {"export_text",
         "Deux fichiers seront créés\u00A0: un fichier CSV que vous pouvez importer dans un autre gestionnaire de mots "
         "de passe (Bitwarden, 1Password, Chrome…) et une page lisible. Vos mots de passe y seront en clair\u00A0: "
         "conservez ces fichiers en lieu sûr et supprimez-les quand vous n'en avez plus besoin."},
        {"export_phrase", "Saisissez votre phrase secrète pour confirmer."},
        {"secret_phrase", "Phrase secrète"},
        {"phrase_incorrect", "La phrase secrète est incorrecte\u00A0!"},
        {"export_btn", "Exporter"},
        {"cancel", "Annuler"},
        {"export_done", "Vos mots de passe ont été exportés dans votre dossier Téléchargements."},
        {"export_done_documents", "Vos mots de passe ont été exportés dans votre dossier Documents."},
        {"export_unreadable", "{n} mot(s) de passe n'ont pas pu être lus sur cet appareil et n'ont pas été exportés."},
        {"export_error", "Impossible d'exporter vos mots de passe."},
        {"html_title", "Mes mots de passe"},
        {"html_exported", "Exporté le {date}"},
        {"html_warning", "Ce fichier contient vos mots de passe en clair. Conservez-le en lieu sûr."},
    });
    return rows;
}

const QList<LabelModel> &pwdExportLabelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"export_title", "Exportar tus contraseñas"},
        {"export_text",
         "Se crearán dos archivos: un archivo CSV que puedes importar en otro gestor de contraseñas (Bitwarden, "
         "1Password, Chrome…) y una página legible. Tus contraseñas estarán en texto claro: guarda estos archivos "
         "en un lugar seguro y elimínalos cuando ya no los necesites."},
        {"export_phrase", "Introduce tu frase secreta para confirmar."},
        {"secret_phrase", "Frase secreta"},
        {"phrase_incorrect", "¡La frase secreta es incorrecta!"},
        {"export_btn", "Exportar"},
        {"cancel", "Cancelar"},
        {"export_done", "Tus contraseñas se han exportado a tu carpeta de Descargas."},
        {"export_done_documents", "Tus contraseñas se han exportado a tu carpeta de Documentos."},
        {"export_unreadable", "{n} contraseña(s) no se pudieron leer en este dispositivo y no se exportaron."},
        {"export_error", "No se pudieron exportar tus contraseñas."},
        {"html_title", "Mis contraseñas"},
        {"html_exported", "Exportado el {date}"},
        {"html_warning", "Este archivo contiene tus contraseñas en texto claro. Guárdalo en un lugar seguro."},
    });
    return rows;
}

// Picks the table on each call, so a change of language takes effect at the next text. A key
// absent from the table comes back as itself, which puts the raw key on screen instead of an empty
// label.
QString pwdExportT(const QString &key)
{
    const QString &language = MemoryDataProvider::instance().language();
    const QList<LabelModel> &rows = language == QLatin1String("fr")   ? pwdExportLabelsFR()
                                    : language == QLatin1String("es") ? pwdExportLabelsES()
                                                                      : pwdExportLabelsEN();
    for (const LabelModel &row : rows)
        if (row.code == key)
            return row.value;
    return key;
}

namespace {

// Decides the shape of an entry's CSV row: these three types fill the login_ columns, while any
// other type becomes a note whose values are listed as text in the fields column.
bool isLogin(const PwdType &type)
{
    return type.code == QLatin1String("website") || type.code == QLatin1String("email")
        || type.code == QLatin1String("bank_account");
}

// Wraps a CSV value in quotes and doubles the quotes inside, so a"b becomes "a""b". Commas and
// line breaks in the value then stay part of one cell, and empty text gives a pair of quotes.
QString quoted(const QString &text)
{
    QString out = text;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString escapeHtml(const QString &text)
{
    QString out = text;
    // The ampersand has to go first: done after the others, it would turn the &lt; made from <
    // into &amp;lt;, and the page would show the entity instead of the sign.
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    return out;
}

// A select field's value goes through the translation table, so the files carry the wording of the
// chosen option; other kinds are given as stored. The result is a copy that the caller may alter.
QString shownValue(const PwdField &field, const QString &value)
{
    return field.kind == pwdkind::select ? pwdTr(value) : value;
}

// Embedded in the page so that it needs no second file. The pre-wrap rule keeps line breaks inside
// a value visible, and break-inside keeps a card from being split across printed pages where it
// fits.
const char *const kStyle =
    "body{font-family:-apple-system,Segoe UI,Roboto,Arial,sans-serif;margin:0;padding:24px;background:#f6f7f9;"
    "color:#111827}"
    "main{max-width:860px;margin:0 auto}"
    "h1{margin:0 0 4px;font-size:26px}"
    ".meta{color:#6b7280;margin-bottom:14px}"
    ".warn{background:#fff4e5;color:#92400e;border-radius:12px;padding:12px 14px;margin-bottom:22px}"
    "h2{font-size:18px;margin:28px 0 10px;color:#374151}"
    ".card{background:#fff;border:1px solid #e5e7eb;border-radius:14px;padding:14px 16px;margin-bottom:12px;"
    "break-inside:avoid}"
    ".card h3{margin:0 0 10px;font-size:16px}"
    "table{border-collapse:collapse;width:100%}"
    "td{padding:6px 0;vertical-align:top;border-top:1px solid #f1f2f4}"
    "td.l{color:#6b7280;width:38%;padding-right:12px}"
    "td.v{white-space:pre-wrap;word-break:break-word;font-family:ui-monospace,Consolas,Menlo,monospace}";

// Holds the replacement clock; it is empty until one is set, and the export then reads the system
// time. Living inside a function, it is created on first use, whatever the order in which other
// statics start.
std::shared_ptr<LocalClock> &exportClock()
{
    static std::shared_ptr<LocalClock> clock;
    return clock;
}

} // namespace

// Orders by translated type name, then by title without regard to case, so "apple" comes before
// "Bank". Type names compare by code unit, which puts an accented capital such as É after Z. The
// sort is stable: equal titles of one type keep the order they came in. Each entry's type must be
// non-null.
void pwdExportSort(QList<PwdExportEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const PwdExportEntry &a, const PwdExportEntry &b) {
        const QString ta = pwdTr(a.type->name), tb = pwdTr(b.type->name);
        if (ta != tb)
            return QStringView(ta).compare(QStringView(tb), Qt::CaseSensitive) < 0;
        // QString::compare with case sensitivity compares UTF-16 code units.
        return a.title.toLower().compare(b.title.toLower(), Qt::CaseSensitive) < 0;
    });
}

// Gives one header line and one row per entry, all ending in CRLF. The byte order mark is not part
// of the result; the flow puts it in front. An empty list gives the header alone.
QString pwdExportCsv(const QList<PwdExportEntry> &entries)
{
    const QString crlf = QStringLiteral("\r\n");
    QString out = QStringLiteral("folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                                 "login_password,login_totp") +
                  crlf;
    for (const PwdExportEntry &e : entries) {
        const PwdType &type = *e.type;
        const bool login = isLogin(type);
        // Keys that have a column of their own. What is in this set is left out of the fields
        // column, so no value appears twice; notes have their column for every type.
        QSet<QString> taken{QStringLiteral("NOTES")};
        QString uri, username, password, totp;
        if (login) {
            uri = e.values.value(QStringLiteral("URL"));
            password = e.values.value(QStringLiteral("PASSWORD"));
            totp = e.values.value(QStringLiteral("TOTP_KEY"));
            taken << QStringLiteral("URL") << QStringLiteral("PASSWORD") << QStringLiteral("TOTP_KEY");
            for (const char *key : {"USERNAME", "LOGIN", "EMAIL"}) {
                const QString v = e.values.value(QString::fromLatin1(key));
                if (!v.isEmpty()) {
                    username = v;
                    taken << QString::fromLatin1(key);
                    break;
                }
            }
        }
        QStringList lines;
        // Goes by the type's field order rather than the order of the values map, so entries of
        // the same type list their fields alike.
        for (const PwdField &field : pwdSortedFields(type)) {
            const QString value = e.values.value(field.key);
            if (value.isEmpty() || taken.contains(field.key))
                continue;
            // Each field takes one line of the cell, so line breaks within a value have to give
            // way: the value "a", line break, "b" under the label L becomes "L: a / b".
            lines << pwdTr(field.label) + QStringLiteral(": ")
                         + shownValue(field, value).replace(u'\n', QStringLiteral(" / "));
        }
        // The eleven cells must stay in the order of the header line above. The type name serves
        // as the folder, and a note leaves the four login cells as empty quotes.
        const QStringList row{quoted(pwdTr(type.name)),
                              e.entry.isFavorite ? QStringLiteral("1") : QString(),
                              login ? QStringLiteral("login") : QStringLiteral("note"),
                              quoted(e.title),
                              quoted(e.values.value(QStringLiteral("NOTES"))),
                              quoted(lines.join(u'\n')),
                              QStringLiteral("0"),
                              quoted(uri),
                              quoted(username),
                              quoted(password),
                              quoted(totp)};
        // Only the cells passed through quoted() may hold free text; the others are fixed words
        // and digits that need no quotes.
        out += row.join(u',') + crlf;
    }
    return out;
}

// Expects the entries already grouped by type, since a heading is written wherever the type name
// differs from the one before; an unsorted list would repeat headings. All text from entries and
// labels is escaped before it joins the markup.
QString pwdExportHtml(const QList<PwdExportEntry> &entries, const QDateTime &exported)
{
    const QString title = escapeHtml(pwdExportT(QStringLiteral("html_title")));
    QString language = MemoryDataProvider::instance().language();
    // Follows the same fallback as the label lookup, so the lang attribute names the language that
    // the labels of the page are really in.
    if (language != QLatin1String("fr") && language != QLatin1String("es"))
        language = QStringLiteral("en");
    QString out;
    out += QStringLiteral("<!doctype html><html lang=\"") + language + QStringLiteral("\"><head>");
    out += QStringLiteral("<meta charset=\"utf-8\">");
    out += QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    out += QStringLiteral("<title>Hearthbox · ") + title + QStringLiteral("</title>");
    out += QStringLiteral("<style>") + QString::fromUtf8(kStyle) + QStringLiteral("</style></head><body><main>");
    out += QStringLiteral("<h1>") + title + QStringLiteral("</h1>");
    // The date is put into the label before escaping, so the label and the formatted date are both
    // covered by one pass.
    out += QStringLiteral("<div class=\"meta\">Hearthbox · ")
         + escapeHtml(pwdExportT(QStringLiteral("html_exported"))
                          .replace(QStringLiteral("{date}"), formatDate(DateTime::fromQDateTime(exported))))
         + QStringLiteral("</div>");
    out += QStringLiteral("<div class=\"warn\">\u26A0\uFE0F ") + escapeHtml(pwdExportT(QStringLiteral("html_warning")))
         + QStringLiteral("</div>");
    QString previous;
    bool first = true;
    for (const PwdExportEntry &e : entries) {
        const QString typeName = pwdTr(e.type->name);
        // The first flag makes sure the opening entry gets a heading even if its type name is
        // empty and so equals the initial value of previous.
        if (first || typeName != previous)
            out += QStringLiteral("<h2>") + escapeHtml(typeName) + QStringLiteral("</h2>");
        first = false;
        previous = typeName;
        out += QStringLiteral("<div class=\"card\"><h3>");
        if (e.entry.isFavorite)
            out += QStringLiteral("\u2605 ");
        out += escapeHtml(e.title) + QStringLiteral("</h3><table>");
        for (const PwdField &field : pwdSortedFields(*e.type)) {
            const QString value = e.values.value(field.key);
            // Empty fields get no row, so a card with nothing filled in shows just its title.
            if (value.isEmpty())
                continue;
            out += QStringLiteral("<tr><td class=\"l\">") + escapeHtml(pwdTr(field.label))
                 + QStringLiteral("</td><td class=\"v\">") + escapeHtml(shownValue(field, value))
                 + QStringLiteral("</td></tr>");
        }
        out += QStringLiteral("</table></div>");
    }
    out += QStringLiteral("</main></body></html>");
    return out;
}

QString pwdExportFileStem(const QDateTime &at)
{
    // The fixed en_US locale keeps the digits plain whatever the system language. The stem goes
    // down to the minute, so an export at 14:05 ends in -1405, and another in that same minute
    // gets the same name and replaces the files.
    return QStringLiteral("hearthbox-passwords-") + QLocale(QStringLiteral("en_US")).toString(at, QStringLiteral("yyyyMMdd-HHmm"));
}

// Passing a null pointer brings the system time back.
void pwdExportSetClock(std::shared_ptr<LocalClock> clock) { exportClock() = std::move(clock); }

namespace {

// The phrase dialog: closes with true once the typed phrase matched.
class PhraseDialog : public QWidget {
public:
    PhraseDialog()
    {
        setObjectName(QStringLiteral("exportPhraseDialog"));
        const GuestPalette palette = guestPalette();
        setAccessibleName(pwdExportT(QStringLiteral("export_title")));
        setAutoFillBackground(true);
        // The this-> is needed because the local palette above hides the widget's own palette()
        // method. With the background fill switched on, the Window role is the color painted
        // behind the dialog.
        QPalette pal = this->palette();
        pal.setColor(QPalette::Window, palette.card);
        setPalette(pal);
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(24, 22, 24, 18);
        col->setSpacing(12);
        col->addWidget(new GuestText(pwdExportT(QStringLiteral("export_title")), guestFont(19, 750), palette.text,
                                     1.25, this));
        auto *warn = new GuestCard(QColor(0xFF, 0xF4, 0xE5), QColor(0xF5, 0xD0, 0x8A), 12, this);
        auto *wrow = new QHBoxLayout(warn);
        wrow->setContentsMargins(12, 10, 12, 10);
        wrow->setSpacing(10);
        wrow->addWidget(new GuestTintedIcon(pwdIcon(QStringLiteral("warning_triangle")), 18, QColor(0xB4, 0x53, 0x09),
                                            warn),
                        0, Qt::AlignTop);
        wrow->addWidget(new GuestText(pwdExportT(QStringLiteral("export_text")), guestFont(13, 600),
                                      QColor(0x92, 0x40, 0x0E), 1.35, warn),
                        1);
        col->addWidget(warn);
        col->addWidget(new GuestText(pwdExportT(QStringLiteral("export_phrase")), guestFont(14, 500),
                                     palette.textMuted, 1.35, this));
        GuestPasswordFieldOptions options;
        options.textInputAction = GuestInputAction::done;
        // Pressing Enter in the field takes the same path as the button, and it does so even while
        // the button is disabled; check() therefore has its own guard.
        options.onSubmitted = [this](const QString &) { submit(); };
        // Typing clears the error left by the last attempt. The callback reaches the field through
        // this, so it relies on m_field having been assigned by the time the member types.
        m_field = new GuestPasswordField(
            palette, pwdExportT(QStringLiteral("secret_phrase")),
            [this](const QString &) { m_field->setErrorText(std::nullopt); }, options, this);
        m_field->setObjectName(QStringLiteral("exportPhrase"));
        m_field->field()->editor()->setAccessibleName(pwdExportT(QStringLiteral("secret_phrase")));
        col->addWidget(m_field);
        auto *row = new GuestButtonRow(10);
        const QString cancelLabel = pwdExportT(QStringLiteral("cancel"));
        auto *cancel = new GuestSecondaryButton(palette, QIcon(), cancelLabel, [this] {
            if (Navigator *nav = Navigator::of(this))
                nav->pop(false);
        });
        cancel->setObjectName(QStringLiteral("exportCancel"));
        cancel->setAccessibleName(cancelLabel);
        const QString exportLabel = pwdExportT(QStringLiteral("export_btn"));
        m_submit = new GuestPrimaryButton(palette, exportLabel, [this] { submit(); }, this);
        m_submit->setObjectName(QStringLiteral("exportSubmit"));
        m_submit->setAccessibleName(exportLabel);
        row->addButton(cancel, 1);
        row->addButton(m_submit, 0);
        col->addLayout(row);
    }

    GuestPasswordField *field() const { return m_field; }

private:
    // Drops the returned task on purpose: the coroutine starts at once and carries on without it.
    // It may then outlast this dialog, which is why check() watches for that itself.
    void submit() { check(); }

    QCoro::Task<void> check()
    {
        // Stops a second submit while the stored phrase is still being read.
        if (m_checking)
            co_return;
        m_checking = true;
        m_submit->setEnabled(false);
        // The dialog can be closed and destroyed during the read below, so no member may be
        // touched after it until this pointer has been tested.
        QPointer<PhraseDialog> self(this);
        std::optional<QString> stored;
        try {
            // A failed read leaves stored empty. It then counts as no match, and the member sees
            // the message for a wrong phrase while the cause goes to the log.
            stored = co_await StorageService().getPhrase();
        } catch (const std::exception &e) {
            qWarning("Password export: the secret phrase could not be read: %s", e.what());
        }
        if (!self)
            co_return;
        // Spaces around the typed phrase are ignored, but the stored one is compared as it is,
        // capitals included.
        QString typed = m_field->text().trimmed();
        // The result has to be taken before the two wipes below, which destroy what it compares.
        const bool match = stored && *stored == typed;
        wipeBuffer(typed);
        if (stored)
            wipeBuffer(*stored);
        if (match) {
            if (Navigator *nav = Navigator::of(this))
                nav->pop(true);
            // Leaves m_checking set and the button disabled, so a late Enter cannot pop a second
            // time while the dialog closes.
            co_return;
        }
        m_checking = false;
        m_submit->setEnabled(true);
        m_field->setErrorText(pwdExportT(QStringLiteral("phrase_incorrect")));
    }

    GuestPasswordField *m_field;
    GuestPrimaryButton *m_submit;
    bool m_checking = false;
};

// Gives true only for a matched phrase. Cancel gives false, and so do a dialog closed without a
// result and a screen that has no navigator.
QCoro::Task<bool> askPhrase(QWidget *screen)
{
    Navigator *nav = Navigator::of(screen);
    if (!nav)
        co_return false;
    DialogOptions options;
    options.maxWidth = 440;
    options.background = guestPalette().card;
    auto *dialog = new PhraseDialog;
    // Leaves 32 pixels free in a narrow window: a navigator 400 wide gives a minimum of 368, one
    // 1000 wide gives the full 440.
    dialog->setMinimumWidth(qMin(440, nav->width() - 32));
    const std::optional<bool> ok = co_await nav->showDialog<bool>(dialog, options);
    co_return ok.value_or(false);
}

// Carries no message and does not derive from std::exception, so a handler for that type lets it
// through; the catch-all at the end of the flow is what receives it.
struct ExportFailure { };

// Writes `bytes` to `path` in one go; throws ExportFailure.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and moves it to the final name on commit. If opening
    // fails, fewer bytes are written than given, or the commit fails, the target keeps its former
    // state.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ExportFailure{};
}

} // namespace

// Takes the list by value because the coroutine is suspended several times and the caller's list
// may be gone by then. An empty list ends it without a dialog.
QCoro::Task<void> pwdExportFlow(QWidget *screen, QList<PwdModel> entries)
{
    if (entries.isEmpty())
        co_return;
    // Set up before the first wait, since the screen may close while the phrase is asked. After
    // the check below the screen is not used again, so an export under way finishes without it.
    QPointer<QWidget> caller(screen);
    const bool confirmed = co_await askPhrase(screen);
    if (!confirmed || !caller)
        co_return;

    // Lists the files completed so far; the handler at the end removes exactly these.
    QStringList written;
    try {
        const std::optional<SecretKey> key = co_await SecretService().getKey();
        // A missing key and one of the wrong length both end the export before any entry is read,
        // as no entry could be decrypted.
        if (!key || key->bytes.size() != secretcrypto::keySize)
            throw ExportFailure{};
        // Counts the entries left out, either because their type is unknown or because they do not
        // decrypt. One bad entry does not stop the rest: with one unreadable out of three, two are
        // exported and the count shown is 1.
        int skipped = 0;
        QList<PwdExportEntry> kept;
        for (const PwdModel &entry : std::as_const(entries)) {
            const PwdType *type = pwdTypeOf(entry);
            if (!type) {
                ++skipped;
                continue;
            }
            PwdValues values;
            try {
                values = co_await pwdDecryptValues(entry, *key);
            } catch (const std::exception &) {
                ++skipped;
                continue;
            }
            // Has to be worked out before values is moved into the kept entry below. An entry
            // without a title takes its type's name, so neither file shows a blank one.
            QString title = pwdTitles(type, values).first;
            if (title.isEmpty())
                title = pwdTr(type->name);
            kept.append(PwdExportEntry{entry, type, std::move(values), title});
        }
        pwdExportSort(kept);
        // Read once, so that the date on the page and the names of both files come from the same
        // moment.
        const QDateTime now = exportClock() ? exportClock()->now() : QDateTime::currentDateTime();
        // The leading U+FEFF becomes a UTF-8 byte order mark, which lets spreadsheet programs
        // recognize the encoding and show accents properly.
        QString csv = QChar(0xFEFF) + pwdExportCsv(kept);
        QString html = pwdExportHtml(kept, now);
        // Must come after both texts are built, since they are made from these values; from here
        // on only the two texts are needed.
        for (PwdExportEntry &e : kept)
            for (QString &v : e.values)
                wipeBuffer(v);
        QString folder = UserFolders::instance().downloads();
        // The message names the folder the files went to.
        const bool inDownloads = !folder.isEmpty();
        // Documents is the second choice when no Downloads folder is known. inDownloads is settled
        // before this line because folder may be filled here and would no longer tell which one
        // was used.
        if (folder.isEmpty())
            folder = UserFolders::instance().documents();
        if (folder.isEmpty())
            throw ExportFailure{};
        // The result is not checked here: if the folder cannot be made, opening the file in
        // writeFile fails and ends the export.
        QDir().mkpath(folder);
        const QString stem = folder + u'/' + pwdExportFileStem(now);
        QByteArray csvBytes = csv.toUtf8();
        wipeBuffer(csv);
        writeFile(stem + QStringLiteral(".csv"), csvBytes);
        // Recorded only after the write has succeeded, so that a failure with the page also takes
        // the CSV away and the member is not left with half an export.
        written << stem + QStringLiteral(".csv");
        wipeBuffer(csvBytes);
        QByteArray htmlBytes = html.toUtf8();
        wipeBuffer(html);
        writeFile(stem + QStringLiteral(".html"), htmlBytes);
        written << stem + QStringLiteral(".html");
        wipeBuffer(htmlBytes);
        // Has its own handler because the files are complete by now. Without it, a folder window
        // that fails to open would reach the outer handler, which would delete both files.
        try {
            LinkLauncher::instance().launch(QUrl::fromLocalFile(folder));
        } catch (const std::exception &e) {
            qWarning("Password export: the folder could not be opened: %s", e.what());
        }
        displaySuccessMessage(pwdExportT(inDownloads ? QStringLiteral("export_done") : QStringLiteral("export_done_documents")));
        // Comes in addition to the success message, so the member learns that the files exist and
        // also that they are not the whole vault.
        if (skipped > 0)
            displayErrorMessage(pwdExportT(QStringLiteral("export_unreadable")).replace(QStringLiteral("{n}"),
                                                                                         QString::number(skipped)));
    } catch (...) {
        // Nothing of this run stays behind: the files are either whole or absent.
        for (const QString &path : std::as_const(written))
            QFile::remove(path);
        qWarning("Password export: failed");
        displayErrorMessage(pwdExportT(QStringLiteral("export_error")));
    }
}
