#pragma once

// The member's personal key on this device: create it (a security key drawn
// here and a secret phrase the member chooses, from which Argon2id derives
// the data key), import it from the printed certificate, see it once, print
// its recovery certificate again, or delete it from this device. The three
// entries live in the secure store under the signed-in member; nothing of
// them reaches the service.

#include "guest/guest_ui/guest_palette.h"
#include "helpers/secret_key.h"
#include "models/label_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class GuestField;
class GuestPrimaryButton;
class QScrollArea;
class QVBoxLayout;

class AdminKeyPage : public QWidget {
    Q_OBJECT
public:
    enum class Status { loading, empty, import, tmp, display };

    // `showTitle`: the headers of the creation and display views show the
    // page title (the administration menu's section).
    explicit AdminKeyPage(bool showTitle, QWidget *parent = nullptr);
    ~AdminKeyPage() override;

    Status status() const { return m_status; }
    bool isBusy() const { return m_busy; }
    // The key the one-time view shows.
    const std::optional<RecoveryMaterial> &material() const { return m_material; }

    // The label of `key` in the session's language ("en", "fr", "es"); a
    // miss or another language gives "Error: " followed by the key.
    static QString translate(const QString &key);
    static QString translate(const QString &key, const QString &language);
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();

    // The column's side padding at a page width.
    static int sidePadding(int width) { return width < 600 ? 12 : 20; }
    static constexpr int columnMaxWidth = 680;

    // The actions, as the controls run them.
    void createKey();
    void import();
    void runPdf(bool checkPhrase = false);
    void confirmDelete();
    void setStatus(Status status);

signals:
    // Each change of the view shown (tests wait on it).
    void statusChanged();
    // The end of a certificate run, whatever its outcome.
    void pdfFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct FieldModel {
        QString text;
        std::optional<QString> error;
    };

    QCoro::Task<void> init();
    // Activates the material that `material` makes (a new key, an imported
    // one) and shows it once; a failure shows its reason, goes back to
    // `onFailure` and logs that the key could not be `done`.
    QCoro::Task<void> runActivate(std::function<RecoveryMaterial()> material, Status onFailure, const char *done);
    QCoro::Task<void> runCertificate(bool checkPhrase);
    QCoro::Task<void> runDelete();
    void setPhrase(const QString &phrase);
    void paste(FieldModel *model, GuestField *field);
    void redraw();

    QWidget *buildLoading();
    QWidget *buildEmpty();
    QWidget *buildImport();
    QWidget *buildTmp();
    QWidget *buildDisplay();
    QWidget *header(const QString &title, const QString &subtitle, bool help, std::function<void()> onBack);
    QWidget *card(QList<QWidget *> children, int spacing = 14);
    QWidget *iconLine(const QString &icon, const QString &text, const QColor &iconColor, qreal textPx = 14,
                      const QColor &textColor = QColor());
    GuestField *phraseField(FieldModel *model, const QString &name, bool obscured, bool *hiddenFlag,
                            std::function<void()> onSubmit, QWidget *extraButton = nullptr);
    // The certificate button; it runs runPdf(checkPhrase) and is the one
    // that shows the run as busy.
    GuestPrimaryButton *pdfButton(const QString &label, const QString &name, bool checkPhrase);
    QWidget *keyTile(const QString &icon, const QString &caption, const QString &value, const QString &name);

    bool m_showTitle;
    Status m_status = Status::loading;
    bool m_busy = false;
    std::optional<RecoveryMaterial> m_material;
    FieldModel m_createField;
    FieldModel m_importKeyField;
    FieldModel m_importPhraseField;
    FieldModel m_reprintField;
    bool m_importPhraseHidden = true;
    bool m_reprintPhraseHidden = true;

    GuestPalette m_palette;
    QVBoxLayout *m_root;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_column;
    QPointer<GuestPrimaryButton> m_pdfButton;
};
