#pragma once

// The family's two inheritance keys: an administrator generates them, prints
// one certificate per key and deletes them. The keys live only in this
// page, from their generation until the page goes: the service receives the
// combined hash of the pair and the member who generated it, and nothing of
// them is written on the device.

#include "helpers/secret_key.h"
#include "models/label_model.h"
#include "ui_base/navigation.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class QVBoxLayout;

class AdminInheritacePage : public Page {
    Q_OBJECT
public:
    // Below this window width the page is compact: smaller header and the
    // print buttons without their text.
    static constexpr int compactBelow = 600;
    static constexpr int columnMaxWidth = 820;

    explicit AdminInheritacePage(QWidget *parent = nullptr);
    ~AdminInheritacePage() override;

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool isCompact() const;
    // The readable forms shown ("" when none).
    QString shownKey1() const { return m_shownKey1.keyText; }
    QString shownKey2() const { return m_shownKey2.keyText; }
    bool hasKeysInMemory() const { return m_key1.has_value(); }

    // The actions, as the controls run them.
    void generate();
    void printPdf(int index);
    void askDelete();

    // The label of `key` in the session's language ("en", "fr", "es"); a
    // miss or another language gives "Error: " followed by the key.
    static QString translate(const QString &key);
    static QString translate(const QString &key, const QString &language);
    static const QList<LabelModel> &labelsEN();
    static const QList<LabelModel> &labelsFR();
    static const QList<LabelModel> &labelsES();

signals:
    // The first refresh has ended.
    void loaded();
    // A generation, print or deletion has ended, whatever its outcome.
    void actionFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> init();
    QCoro::Task<void> runGenerate();
    QCoro::Task<void> runPrint(int index);
    QCoro::Task<void> runDelete();
    void clearShownKeys();
    void setBusy(bool busy);
    // The end of an action: its failure shown (when there is one), busy off.
    void endAction(const QString &failure);
    // The family has keys / the current member generated them, as the store
    // says, or as the service accepted on this page.
    bool hasKeys() const;
    bool isAuthor() const;
    QString authorKey() const;
    void redraw();

    QWidget *buildLoading();
    QWidget *buildContent();
    QWidget *statusCard();
    QWidget *certificatesCard();
    QWidget *keysCard();
    QWidget *introCards();

    bool m_loading = true;
    bool m_busy = false;
    InheritanceKeyModel m_shownKey1;
    InheritanceKeyModel m_shownKey2;
    std::optional<InheritanceKey> m_key1;
    std::optional<InheritanceKey> m_key2;
    // Who generated the keys as the service accepted it on this page ("":
    // deleted), while the family could not be read again since.
    std::optional<QString> m_authorAccepted;
    bool m_isAdmin = false;
    bool m_compact = false;

    QVBoxLayout *m_root;
    QPointer<QWidget> m_view;
};
