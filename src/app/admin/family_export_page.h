#pragma once

#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QPointer>

#include <optional>

class GuestField;
class QLabel;
class QScrollArea;
class QVBoxLayout;
namespace media {
class StreamControl;
}

// Enters the export download code and downloads the family's archives.
// Two steps: the code (typed or pasted, checked by the service), then one
// tile per archive, each streamed into the Downloads folder (else the
// documents folder), one at a time. Leaving forgets the code and the list
// and stops a download under way, which leaves nothing on disk.
class FamilyExportPage : public Page {
    Q_OBJECT
public:
    enum class ZipStatus { idle, downloading, done, error };
    struct ZipItem {
        QString zipName;
        QString url;
        ZipStatus status = ZipStatus::idle;
        qint64 received = 0;
        qint64 total = 0;
        QString savedPath;
    };

    explicit FamilyExportPage(QWidget *parent = nullptr);
    ~FamilyExportPage() override;

    // The label tables (same keys, same order) and the lookup: the table of
    // the session's language; a miss or another language gives "Error: " + key.
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();
    static QString t(const QString &key);

    // The plain file name an archive is saved under: the characters
    // \ / : * ? " < > | and control characters become "_", final dots and
    // blanks go, surrounding blanks are trimmed, a Windows device name gets
    // "_" in front, and an empty result (or "." or "..") becomes
    // "Hearthbox_export.zip"; a name longer than a file system takes is
    // shortened (shortenedFileName).
    static QString safeFileName(const QString &name);
    // `name` cut to 255 bytes of UTF-8, whole characters, keeping a short
    // extension (16 characters at most, its dot included).
    static QString shortenedFileName(const QString &name);
    // bytes in MiB with one decimal below 10 MiB, none from there on, and
    // " MB" (" Mo" in French).
    static QString size(qint64 bytes);

    // What the page shows, for tests.
    const QList<ZipItem> &items() const { return m_items; }
    bool isVerifying() const { return m_verifying; }
    std::optional<QString> codeError() const { return m_codeError; }
    bool isBusy() const;
    // Redraws of the page since it opened.
    int redraws() const { return m_redraws; }

    // Leaving while a download runs asks first: the download stops and
    // nothing is saved, or the member stays.
    bool canPop() const override { return !isBusy(); }
    void backRefused() override;

signals:
    void verifyFinished();
    void downloadFinished(int index);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void redraw();
    QWidget *codeStep();
    QWidget *filesStep();
    QWidget *fileTile(int index);
    QCoro::Task<void> verify();
    void paste();
    QCoro::Task<bool> download(int index, bool canRenew = true);
    QCoro::Task<void> downloadTapped(int index);
    QCoro::Task<bool> renewLinks();
    void openFolder(const QString &path);
    // The progress of the tile of `index` updated in place; false when the
    // tile must be drawn again.
    bool showProgress(int index);
    QCoro::Task<void> askLeave();

    QString m_code;
    QString m_typed;
    bool m_verifying = false;
    std::optional<QString> m_codeError;
    QList<ZipItem> m_items;
    QPointer<media::StreamControl> m_client;
    QElapsedTimer m_lastPaint;
    int m_redraws = 0;

    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QScrollArea> m_scroll;
    QPointer<GuestField> m_field;
    // The progress bar and line of the tile being downloaded.
    QPointer<QWidget> m_progressBar;
    QPointer<QLabel> m_progressText;
    bool m_asking = false;
};
