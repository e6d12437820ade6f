#pragma once

// The screen on which a member creates a document (no document given) or
// edits one (the document given), optionally with files shared to the
// application. Files come from the file dialog, drops on the dashed zone,
// the clipboard (Ctrl+V or Cmd+V, only on the topmost screen) and shared
// paths; they stay in memory until Send uploads them one at a time and posts
// the record, after which the job-progress screen replaces the stack.
//
// The members below follow the screen's operations so that tests can drive
// them one by one; the buttons call the same members.

#include "models/doc_model.h"
#include "models/label_model.h"
#include "services/incoming_share_service.h"
#include "ui_base/change.h"
#include "ui_base/navigation.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <optional>

class DocDropZone;
class GuestField;
class GuestPrimaryButton;
class QScrollArea;
class QVBoxLayout;
struct GuestPalette;

// One picture on the screen: the file's bytes and name until it is sent; a
// stored picture has neither, only its thumbnail key.
struct NewDocImage {
    QByteArray bytes;
    QString name;
    QString thumbnailKey; // the stored picture's keyImageThumbnail; "" until uploaded
    QImage thumbnail;     // the bytes decoded to tile size, once; null until then
    bool uploaded() const { return !thumbnailKey.isEmpty(); }
};

// One PDF on the screen.
struct NewDocPdf {
    QByteArray bytes;
    QString keyPdf; // "" until uploaded
    QString name;
    QString thumbnailKey; // the keyImageThumbnail of its first page; may be ""
    bool uploaded() const { return !keyPdf.isEmpty(); }
};

class DocsNew2Page : public Page {
    Q_OBJECT
public:
    // The largest file taken from the dialog, a drop, a shared path or the
    // clipboard (25 MiB).
    static constexpr qint64 maxFileBytes = 26214400;
    static constexpr int wideFrom = 1000;
    static constexpr int compactMarginsBelow = 600;

    explicit DocsNew2Page(std::optional<DocModel> doc = std::nullopt, QStringList paths = {},
                          QWidget *parent = nullptr);
    ~DocsNew2Page() override;

    bool isNew() const { return !m_doc.has_value(); }
    const std::optional<DocModel> &doc() const { return m_doc; }
    QStringList paths() const { return m_paths; }

    // ---- labels ----
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The text of `key` in the session's language, else the design kit's
    // common lookup.
    static QString t(const QString &key);

    // ---- state ----
    const DocModel &working() const { return m_working; }
    const QList<NewDocImage> &images() const { return m_images; }
    const QList<NewDocPdf> &pdfs() const { return m_pdfs; }
    bool isBusy() const { return m_busy; }
    bool isDirty() const { return m_dirty; }
    bool isDragging() const { return m_dragging; }
    int tab() const { return m_tab; }
    const std::optional<QString> &notice() const { return m_notice; }
    const QStringList &errors() const { return m_errors; }
    const std::optional<QString> &status() const { return m_status; }
    int progressDone() const { return m_progressDone; }
    int progressTotal() const { return m_progressTotal; }
    bool isWide() const { return m_wide; }
    // The subtitle of the top bar.
    QString subtitle() const;
    // The document's author is the member (or the document is new).
    bool isAuthor() const;
    bool mayEditSensitive() const;
    // The type field (made at its first use).
    GuestField *typeField();
    // The suggestion chips' texts for the type field's present text.
    QStringList typeSuggestions() const;

    // ---- file intake ----
    // Takes a file whose name ends in .png, .jpg, .jpeg, .gif or .pdf (any
    // case) and whose content holds 1 to maxFileBytes bytes. A picture's
    // tile shows `thumbnail` when given, else the bytes decoded once.
    bool addFile(const QString &name, const QByteArray &bytes, const QImage &thumbnail = QImage());
    // The file dialog; the chosen files are read and their pictures decoded
    // on a worker thread while the screen shows that it is importing them.
    QCoro::Task<void> pickFiles();
    // Dropped local files, in order.
    void handleDrop(const QStringList &paths);
    QCoro::Task<void> pasteFromClipboard();
    void reportRejected(const QStringList &names);
    void setNotice(const std::optional<QString> &text);
    void removeImage(int index);
    void removePdf(int index);
    void onSharedPaths(const QStringList &paths);
    // The last component of a path, after the last "/" or "\".
    static QString fileNameOf(const QString &path);
    // A local file's content for the intake; none, without reading it, when
    // it is not a regular file or its size is 0 or above maxFileBytes, and
    // none when it cannot be read.
    static std::optional<QByteArray> readIntakeFile(const QString &path);
    // A picture's bytes decoded to fill a tile at the given pixel ratio; a
    // null image when they are not a picture. Safe on any thread.
    static QImage tileThumbnail(const QByteArray &bytes, qreal pixelRatio);

    // ---- document type ----
    // The written forms of the documents' types, most used first (ties in
    // the order first met).
    static QStringList knownTypes(const QList<DocModel> &docs);
    // The first 8 known types that contain the trimmed, lower-cased text and
    // differ from it.
    static QStringList typeSuggestions(const QStringList &known, const QString &text);
    // The type as posted: trimmed, a known type's written form when one
    // matches ignoring case, else the first character upper-cased.
    static QString normalizeUserType(const QString &userType, const QStringList &known);
    // The type as typed, chosen from a chip, or cleared.
    void setUserType(const QString &text, bool fromChip = false);

    // ---- details ----
    QCoro::Task<void> editList(QString type);
    QCoro::Task<void> openFullText();
    QCoro::Task<void> openSensitive();
    QCoro::Task<void> openHelp();
    void setPrivate(bool isPrivate);
    void setTab(int tab);
    void clearErrors();

    // ---- leaving and sending ----
    QCoro::Task<bool> confirmDiscard();
    QCoro::Task<void> leave();
    QCoro::Task<void> submit();
    // Shows home alone, which reads the documents again.
    static QCoro::Task<void> backToDashboard();
    // A new document found made after its result was not known: home.
    void createdUnseen();

    // A send can be left at once (what it then did is told where the
    // member is); an import cannot; a changed form asks first.
    bool canPop() const override { return isLeavableSend() || (!m_busy && !m_dirty); }
    void backRefused() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class DocDropZone;
    bool isOpen() const;
    bool isLeavableSend() const { return m_busy && m_sending; }
    bool isTopmost() const;
    void setBusy(bool busy, const std::optional<QString> &status = std::nullopt);
    void markDirty();
    void setDragging(bool dragging);
    QCoro::Task<void> paste();

    // drawing
    void scheduleRebuild();
    void dropSettledMixError();
    void rebuild();
    void updateTypeExtras();
    QWidget *topBar(const GuestPalette &palette);
    QWidget *progressView(const GuestPalette &palette);
    QWidget *tabs(const GuestPalette &palette);
    QWidget *errorsPanel(const GuestPalette &palette);
    QWidget *filesSection(const GuestPalette &palette);
    QWidget *detailsSection(const GuestPalette &palette);
    QWidget *bottomBar(const GuestPalette &palette);
    QWidget *sendButton(const GuestPalette &palette);
    QWidget *typeCard(const GuestPalette &palette);
    QWidget *fullTextCard(const GuestPalette &palette);
    QWidget *sensitiveCard(const GuestPalette &palette);
    QWidget *categorizeCard(const GuestPalette &palette);
    QWidget *privacyCard(const GuestPalette &palette);
    QWidget *pdfList(const GuestPalette &palette);
    QWidget *imageGrid(const GuestPalette &palette);
    QScrollArea *scrolling(QWidget *content, int maxWidth, const QString &name);

    std::optional<DocModel> m_doc;
    QStringList m_paths;

    DocModel m_working;
    QList<NewDocImage> m_images;
    QList<NewDocPdf> m_pdfs;
    bool m_busy = false;
    std::optional<QString> m_status;
    int m_progressDone = 0;
    int m_progressTotal = 0;
    bool m_dragging = false;
    bool m_dirty = false;
    int m_tab = 0;
    std::optional<QString> m_notice;
    QStringList m_errors;
    bool m_sending = false;
    // A new document sent whose result is not known, while the documents
    // have not been read to say whether it was made; `known`: the keys of
    // the documents held before it was sent.
    struct Unsure {
        DocModel doc;
        QSet<QString> known;
    };
    std::optional<Unsure> m_unsure;
    // What the member has set since the editor opened, kept across its
    // sends: the edit of a stored document carries those fields only.
    change::Edits m_edits;
    bool m_wide = false;
    bool m_compactMargins = false;
    bool m_sharedScheduled = false;
    bool m_rebuildScheduled = false;

    IncomingShareService::Listener m_listener;
    QPointer<GuestField> m_typeField;
    QPointer<QWidget> m_typeExtras;
    QPointer<QWidget> m_typeClear;
    QPointer<QWidget> m_content;
    QPointer<DocDropZone> m_dropZone;
    QVBoxLayout *m_root = nullptr;
};
