// The new-document screen's file intake (file dialog, drops, clipboard,
// shared paths), its paste shortcut and the document-type rules.
#include "app/doc/docs_new2_page.h"

#include "guest/guest_ui/guest_fields.h"
#include "providers/memory_data_provider.h"
#include "services/app_service.h"
#include "services/clipboard.h"
#include "services/doc_helpers.h"
#include "services/on_worker.h"
#include "widgets/file_picker.h"
#include "widgets/image_widget.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>

namespace {
// Written in lower case because extensionOf lowers what it returns, so "SCAN.PDF" matches "pdf".
// Both "jpg" and "jpeg" are needed, as no spelling is turned into the other.
const QStringList kExtensions = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                 QStringLiteral("gif"), QStringLiteral("pdf")};

// Takes what follows the last dot, so "scan.v2.PDF" gives "pdf". A name without a dot and a name
// that ends with one both give an empty string, which is not in kExtensions, so addFile refuses
// such a file.
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// The clipboard formats in the order they are taken, with the extension
// each pasted file gets.
const QList<std::pair<ClipboardImageFormat, QString>> &clipboardFormats()
{
    // Built on the first call and shared after that. The order is the order of preference:
    // pasteFromClipboard stops at the first format present, so a picture offered as both PNG and
    // JPEG is taken as PNG.
    static const QList<std::pair<ClipboardImageFormat, QString>> formats = {
        {ClipboardImageFormat::png, QStringLiteral("png")},
        {ClipboardImageFormat::jpeg, QStringLiteral("jpeg")},
        {ClipboardImageFormat::gif, QStringLiteral("gif")},
    };
    return formats;
}

// Asks only whether a format is present and fetches no content, which keeps it cheap enough for a
// key press. It walks the same list as pasteFromClipboard, so the shortcut and the paste agree on
// what counts as a picture.
bool clipboardOffersImage()
{
    Clipboard &board = Clipboard::instance();
    for (const auto &[format, ext] : clipboardFormats())
        if (board.hasImage(format))
            return true;
    return false;
}

// The side of an image tile, in logical pixels.
constexpr int kTileSide = 170;

// One chosen file as read off the interface thread: its name, its content
// (none when it cannot be taken) and, for a picture, its tile thumbnail.
struct IntakeRead {
    // Filled even when the content could not be taken, because pickFiles names the refused files
    // to the member.
    QString name;
    std::optional<QByteArray> bytes;
    QImage thumbnail;
};

// Reads the files and decodes their pictures on the shared thread pool. The
// work owns its result, not the screen: when the screen has closed by the
// time it ends, the result is dropped with the task.
QCoro::Task<QList<IntakeRead>> readIntakeFiles(QStringList paths, qreal pixelRatio)
{
    // Held by both this coroutine and the worker's lambda, so whichever ends last frees the list.
    // The coroutine reads it only after the await, when the worker has finished writing, so no
    // lock is needed.
    auto reads = std::make_shared<QList<IntakeRead>>();
    co_await api::onWorker([reads, paths, pixelRatio] {
        for (const QString &path : paths) {
            IntakeRead read{DocsNew2Page::fileNameOf(path), DocsNew2Page::readIntakeFile(path), QImage()};
            const QString ext = extensionOf(read.name);
            // Only a readable picture is decoded here. A PDF tile shows an icon instead, and a
            // file with an extension outside the list will be refused by addFile, so decoding it
            // would be wasted work.
            if (read.bytes && ext != QLatin1String("pdf") && kExtensions.contains(ext))
                read.thumbnail = DocsNew2Page::tileThumbnail(*read.bytes, pixelRatio);
            reads->append(std::move(read));
        }
    });
    co_return std::move(*reads);
}

// A null widget fails the three casts and gives false, so the caller may pass the focus widget
// without checking it. A read-only field also gives false: it could not take pasted text, so the
// shortcut is free to take a file there.
bool isEditableText(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(w))
        return !rich->isReadOnly();
    return false;
}
} // namespace

// ------------------------------------------------------------------ files

QString DocsNew2Page::fileNameOf(const QString &path)
{
    // The later of the two separators wins, so a mixed path such as "C:\scans/a.png" gives
    // "a.png". With neither present both searches give -1 and the whole path is the name.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

std::optional<QByteArray> DocsNew2Page::readIntakeFile(const QString &path)
{
    // The size is known before anything is read: a folder, a device, an
    // empty file or one above the limit is never opened.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || info.size() <= 0 || info.size() > maxFileBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than the limit. A file that grew after the size check then shows
    // itself by its length, without the rest being loaded. A failed read gives no bytes and is
    // refused by the same test.
    QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.isEmpty() || bytes.size() > maxFileBytes)
        return std::nullopt;
    return bytes;
}

QImage DocsNew2Page::tileThumbnail(const QByteArray &bytes, qreal pixelRatio)
{
    // The side is in device pixels, rounded up so that the picture is never smaller than its tile:
    // a ratio of 1.25 gives 212.5 and so 213. A ratio below 1 counts as 1.
    const int side = int(std::ceil(kTileSide * qMax<qreal>(1, pixelRatio)));
    return decodePicture(bytes, side, side, ImageFit::Cover);
}

// The one gate through which the dialog, drops, shared paths and the clipboard add a file. It
// checks the size again because pasted content does not pass through readIntakeFile. On refusal
// nothing has changed and the caller reports the name.
bool DocsNew2Page::addFile(const QString &name, const QByteArray &bytes, const QImage &thumbnail)
{
    const QString ext = extensionOf(name);
    if (!kExtensions.contains(ext))
        return false;
    if (bytes.isEmpty() || bytes.size() > maxFileBytes || !isOpen())
        return false;
    // New files carry empty keys, which is how removeImage and removePdf tell them from stored
    // ones. A null thumbnail is allowed: imageGrid decodes the picture when it first shows it.
    if (ext == QLatin1String("pdf"))
        m_pdfs.append(NewDocPdf{bytes, QString(), name, QString()});
    else
        m_images.append(NewDocImage{bytes, name, QString(), thumbnail});
    m_dirty = true;
    // Returns to the files tab, so that in the narrow layout the added file is in view.
    m_tab = 0;
    scheduleRebuild();
    return true;
}

void DocsNew2Page::reportRejected(const QStringList &names)
{
    if (names.isEmpty() || !isOpen())
        return;
    setNotice(t(QStringLiteral("files_rejected"))
                  .replace(QStringLiteral("{files}"), names.join(QStringLiteral(", ")))
                  .replace(QStringLiteral("{mb}"), QString::number(maxFileBytes / (1024 * 1024))));
}

void DocsNew2Page::setNotice(const std::optional<QString> &text)
{
    m_notice = text;
    scheduleRebuild();
}

// Runs in three stages: the dialog, the reading on a worker, then the adding on the interface
// thread. The screen can close during either wait, so after each one `self` and isOpen are tested
// before a member is touched.
QCoro::Task<void> DocsNew2Page::pickFiles()
{
    setNotice(std::nullopt);
    QPointer<DocsNew2Page> self(this);
    std::optional<QStringList> chosen;
    QStringList rejected;
    try {
        chosen = co_await FilePicker::instance().openFiles(
            this, t(QStringLiteral("browse")),
            QStringLiteral("%1 (*.png *.jpg *.jpeg *.gif *.pdf *.PNG *.JPG *.JPEG *.GIF *.PDF)").arg(t(QStringLiteral("tab_files"))));
    } catch (const std::exception &e) {
        if (self && self->isOpen())
            self->setNotice(t(QStringLiteral("read_error")) + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || !self->isOpen())
        co_return;
    if (!chosen)
        co_return;
    // Busy swaps the sections for the progress view and makes eventFilter ignore the paste
    // shortcut until the reading is over.
    self->setBusy(true, t(QStringLiteral("importing_files")));
    // The pixel ratio is read here and passed by value, since the worker must not touch a widget.
    const QList<IntakeRead> reads = co_await readIntakeFiles(*chosen, self->devicePixelRatioF());
    if (!self || !self->isOpen())
        co_return;
    // Files join in the order chosen. A file lands in `rejected` either because it could not be
    // read or because addFile refused it; both are reported together in one notice.
    for (const IntakeRead &read : reads) {
        if (!read.bytes || !self->addFile(read.name, *read.bytes, read.thumbnail))
            rejected.append(read.name);
    }
    self->setBusy(false);
    self->reportRejected(rejected);
}

void DocsNew2Page::handleDrop(const QStringList &paths)
{
    QStringList rejected;
    for (const QString &path : paths) {
        const QString name = fileNameOf(path);
        const std::optional<QByteArray> bytes = readIntakeFile(path);
        if (!bytes || !addFile(name, *bytes))
            rejected.append(name);
    }
    reportRejected(rejected);
}

// Reached from showEvent with the paths the screen was opened with, and from the share listener
// with paths that arrive later. No thumbnail is passed to addFile, so pictures are decoded when
// first drawn.
void DocsNew2Page::onSharedPaths(const QStringList &paths)
{
    // Each file is read in turn; the screen may have closed in between.
    QPointer<DocsNew2Page> self(this);
    QStringList rejected;
    for (const QString &path : paths) {
        if (!self || !self->isOpen())
            return;
        const QString name = fileNameOf(path);
        const std::optional<QByteArray> bytes = readIntakeFile(path);
        if (!bytes || !self->addFile(name, *bytes))
            rejected.append(name);
    }
    if (self)
        self->reportRejected(rejected);
}

QCoro::Task<void> DocsNew2Page::pasteFromClipboard()
{
    setNotice(std::nullopt);
    QPointer<DocsNew2Page> self(this);
    std::optional<QByteArray> content;
    QString ext;
    try {
        Clipboard &board = Clipboard::instance();
        for (const auto &[format, extension] : clipboardFormats()) {
            if (board.hasImage(format)) {
                content = board.image(format);
                ext = extension;
                break;
            }
        }
    } catch (const std::exception &e) {
        if (self && self->isOpen())
            self->setNotice(t(QStringLiteral("read_error")) + QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || !self->isOpen())
        co_return;
    // Empty content is treated like no picture at all. The name is the current time in
    // milliseconds plus the format's extension, for example 1700000000000.png, and that extension
    // is what makes addFile accept it as a picture.
    if (content && !content->isEmpty()) {
        // A pasted picture follows the rules of a chosen file, its size included.
        const QString name = QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('.') + ext;
        if (!self->addFile(name, *content))
            self->reportRejected({name});
    } else {
        self->setNotice(t(QStringLiteral("no_clipboard_image")));
    }
}

void DocsNew2Page::removeImage(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    // Only a stored picture has a key, and it stands in m_working.pictures as well, so it must
    // leave both lists. A picture added on this screen is in m_images alone.
    const QString key = m_images[index].thumbnailKey;
    if (!key.isEmpty())
        m_working.pictures.removeIf([&](const DocImageModel &p) { return p.keyImageThumbnail == key; });
    m_images.removeAt(index);
    m_dirty = true;
    dropSettledMixError();
    scheduleRebuild();
}

void DocsNew2Page::removePdf(int index)
{
    if (index < 0 || index >= m_pdfs.size())
        return;
    const QString key = m_pdfs[index].keyPdf;
    if (!key.isEmpty())
        m_working.pdfs.removeIf([&](const DocPdfModel &p) { return p.keyPdf == key; });
    m_pdfs.removeAt(index);
    m_dirty = true;
    dropSettledMixError();
    scheduleRebuild();
}

// The refusal of pictures mixed with a PDF no longer holds once one kind is
// gone: its line leaves the errors panel then, not at the next send.
void DocsNew2Page::dropSettledMixError()
{
    // Must run after the removal, since it judges by what is left: with two pictures and one PDF,
    // taking one picture away keeps the error, taking the PDF away clears it.
    if (!m_images.isEmpty() && !m_pdfs.isEmpty())
        return;
    m_errors.removeAll(AppService().translate(QStringLiteral("[MSG077]")));
}

// ------------------------------------------------------------------ paste shortcut

bool DocsNew2Page::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application, so it sees the events of every object. False lets an event go
    // on as usual; true, at the end, stops it, so a focused field does not paste as well.
    if (event->type() != QEvent::KeyPress)
        return Page::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Repeats are left out so that holding the keys down pastes once.
    if (key->isAutoRepeat() || key->key() != Qt::Key_V)
        return false;
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    if (!isOpen() || m_busy || !isTopmost())
        return false;
    // Only keys of this screen's window.
    const auto *target = qobject_cast<QWidget *>(watched);
    // Qt also sends a key press to the native window object, which is not a QWidget. The failed
    // cast skips that one, so a single press is not taken twice.
    if (!target || target->window() != window())
        return false;
    // A text field with the focus pastes its own text when the clipboard
    // holds no picture.
    if (isEditableText(QApplication::focusWidget()) && !clipboardOffersImage())
        return false;
    pasteFromClipboard();
    return true;
}

// ------------------------------------------------------------------ document type

QStringList DocsNew2Page::knownTypes(const QList<DocModel> &docs)
{
    QStringList order;            // keys in the order first met
    QHash<QString, int> counts;
    QHash<QString, QString> written;
    for (const DocModel &doc : docs) {
        // Types that differ only in case or outer spaces share a key, so "Invoice" and " invoice"
        // are counted together; the form first met is the one shown.
        const QString key = doc.typeDocument().trimmed().toLower();
        if (key.isEmpty() || key == QLatin1String("unknown"))
            continue;
        if (!counts.contains(key)) {
            order.append(key);
            written.insert(key, docTypeLabel(doc));
        }
        ++counts[key];
    }
    // Most used first. The sort is stable, so ties keep the order first met: invoice 2, letter 3,
    // contract 2 becomes letter, invoice, contract.
    std::stable_sort(order.begin(), order.end(),
                     [&](const QString &a, const QString &b) { return counts.value(a) > counts.value(b); });
    QStringList forms;
    for (const QString &key : std::as_const(order))
        forms.append(written.value(key));
    return forms;
}

// With no text typed the first eight known types are offered, otherwise the first eight that
// contain it. A type equal to the text is left out, as choosing it would change nothing.
QStringList DocsNew2Page::typeSuggestions(const QStringList &known, const QString &text)
{
    const QString q = text.trimmed().toLower();
    QStringList chips;
    for (const QString &form : known) {
        const QString lower = form.toLower();
        if (lower == q || (!q.isEmpty() && !lower.contains(q)))
            continue;
        chips.append(form);
        if (chips.size() == 8)
            break;
    }
    return chips;
}

// A known type wins with its own spelling, so "INVOICE" becomes "Invoice" when that is known.
// Otherwise only the first letter is raised: "tax letter" gives "Tax letter".
QString DocsNew2Page::normalizeUserType(const QString &userType, const QStringList &known)
{
    const QString trimmed = userType.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QString lower = trimmed.toLower();
    for (const QString &form : known)
        if (form.toLower() == lower)
            return form;
    return trimmed.left(1).toUpper() + trimmed.mid(1);
}

QStringList DocsNew2Page::typeSuggestions() const
{
    const QString text = m_typeField ? m_typeField->text() : m_working.userTypeDocument;
    return typeSuggestions(knownTypes(MemoryDataProvider::instance().docs()), text);
}

void DocsNew2Page::setUserType(const QString &text, bool fromChip)
{
    m_working.userTypeDocument = text;
    m_edits.set("userTypeDocument");
    m_dirty = true;
    // While the member types, the field already holds the text and is left alone, which keeps the
    // cursor in place. A chip or a clear comes from outside the field, so the text is written into
    // it. This must precede updateTypeExtras, which reads the field to choose the chips.
    if (fromChip || text.isEmpty()) {
        GuestField *field = typeField();
        if (field->text() != text)
            field->setText(text);
        if (QLineEdit *edit = field->lineEdit())
            edit->setCursorPosition(int(text.size()));
    }
    updateTypeExtras();
}
