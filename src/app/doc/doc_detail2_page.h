#pragma once

// The document detail: one family document with its gallery of pictures and
// PDF first pages, its title and tags, the AI summary and analysis, the
// lists of persons, categories and locations, its texts, the encrypted
// sensitive text and the family's notes; and the actions on it (favourite,
// create event, edit, picture reorder, archive and delete).
//
// It shows the given document, else the store's document with that key (an
// empty one when the store has none), and records the view in the activity
// log once per opening. Read-only, it offers none of the document's actions:
// favourite, copy, notes and the reveal of one's own sensitive text remain.
// It closes with the document as its result after an archive or a delete.

#include "models/doc_model.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"
#include "ui_base/way_out.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class ArrowButton;
class GalleryPager;
class GalleryThumb;
class GlassTag;
class GuestField;
class QBoxLayout;
class QScrollArea;
class QVBoxLayout;

class DocDetail2Page : public Page {
    Q_OBJECT
public:
    // From this body width the gallery and the details sit side by side.
    static constexpr int wideFromWidth = 900;
    // Below this window width the top bar is compact.
    static constexpr int compactBarBelow = 850;
    static constexpr int maxWideWidth = 1400;
    // The mask of a hidden sensitive text, whatever its length.
    static constexpr int maskLength = 18;

    explicit DocDetail2Page(QString keyDoc, bool readOnly, std::optional<DocModel> doc = std::nullopt, QWidget *parent = nullptr);
    ~DocDetail2Page() override;

    const QString &keyDoc() const { return m_keyDoc; }
    bool readOnly() const { return m_readOnly; }
    const std::optional<DocModel> &doc() const { return m_doc; }

    // ---- labels ----
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    // The session language's table, else the design kit's common lookup.
    static QString t(const QString &key);

    // One gallery item: a picture, or a PDF shown by its first page.
    struct Media {
        QString thumbnailKey;
        std::optional<DocImageModel> picture;
        std::optional<DocPdfModel> pdf;
    };
    // Every picture, then every PDF that has pages.
    static QList<Media> mediaOf(const DocModel &doc);
    // The names of list-item keys, in order, without blank or unknown names.
    static QStringList namesOf(const QStringList &keys);
    // The type label, else the category names joined with " · ", else the
    // "document_detail" label.
    static QString titleOf(const DocModel &doc);
    // The text of the gallery's top-left tag for item `index` of `items`.
    static QString tagOf(const QList<Media> &items, int index);

    // ---- state ----
    // The document shown (the page works on this object).
    const DocModel &document() const { return m_document; }
    bool isBusy() const { return m_busy; }
    // Not while an archive, delete or reorder save waits for its answer.
    // How long a busy layer holds the member before it offers the way back.
    static constexpr int busyWayOutMs = WayOut::afterMs;
    bool canPop() const override { return !m_busy || m_wayOut.isOpen(); }
    bool isFavoriteBusy() const { return m_favoriteBusy; }
    bool isDecrypting() const { return m_decrypting; }
    const std::optional<QString> &revealed() const { return m_revealed; }
    int galleryIndex() const { return m_galleryIndex; }
    bool isWide() const { return m_wide; }
    bool isCompactBar() const { return m_compactBar; }
    bool isMine() const;
    bool canManage() const;
    GuestField *noteField() const;
    GalleryPager *pager() const;

    // ---- actions ----
    void goTo(int index);
    void openMedia(int index);
    QCoro::Task<void> toggleFavorite();
    QCoro::Task<void> edit();
    QCoro::Task<void> createEvent();
    QCoro::Task<void> reorder();
    QCoro::Task<void> archive();
    QCoro::Task<void> remove();
    QCoro::Task<void> toggleSensitive();
    QCoro::Task<void> openNotes();
    void addNote();
    // Opens the administrator menu (archive, delete) below its button.
    void openMenu();
    void copy(const QString &text);

protected:
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void takeDocument();
    void build();
    void rebuildTopBar();
    void rebuildDetails();
    void rebuildGallery();
    void syncGallery();
    void updateGalleryHeight();
    int galleryHeight() const;
    QWidget *topBar();
    QWidget *details();
    QWidget *gallery(int height);
    QWidget *textCard();
    QWidget *sensitiveBlock();
    QWidget *notesCard();
    void setBusy(bool busy);
    void keepNote(const DocMessageModel &note);
    QCoro::Task<void> archiveOrDelete(bool del);
    static void removeFromMemory(const QString &keyDoc);
    // Archived or deleted: home no longer lists it, and the page closes.
    void removed(const QString &keyDoc);
    void dropRevealed();

    QString m_keyDoc;
    bool m_readOnly;
    std::optional<DocModel> m_doc;

    DocModel m_document;
    bool m_busy = false;
    // The busy layer offers the way back.
    WayOut m_wayOut;
    // An archiving whose result is not known, while the archive has not been
    // read to say whether it was done.
    bool m_archiveUnsure = false;
    bool m_favoriteBusy = false;
    bool m_decrypting = false;
    std::optional<QString> m_revealed;
    int m_galleryIndex = 0;
    QString m_noteText;
    std::optional<QString> m_noteError;
    bool m_wide = false;
    bool m_compactBar = false;
    bool m_opened = false;

    QVBoxLayout *m_root = nullptr;
    QWidget *m_topBar = nullptr;
    QWidget *m_body = nullptr;
    QBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_galleryHost = nullptr;
    QVBoxLayout *m_galleryLayout = nullptr;
    QWidget *m_gallery = nullptr;
    QWidget *m_detailsHost = nullptr;
    QVBoxLayout *m_detailsLayout = nullptr;
    QWidget *m_details = nullptr;
    QScrollArea *m_galleryScroll = nullptr;
    QScrollArea *m_detailsScroll = nullptr;
    QPointer<GalleryPager> m_pager;
    QPointer<QWidget> m_galleryBox;
    QPointer<GlassTag> m_positionTag;
    QPointer<GlassTag> m_openTag;
    QPointer<ArrowButton> m_previous;
    QPointer<ArrowButton> m_next;
    QList<QPointer<GalleryThumb>> m_thumbs;
    QPointer<GuestField> m_noteField;
    QPointer<QWidget> m_menuButton;
    QWidget *m_busyLayer = nullptr;
};
