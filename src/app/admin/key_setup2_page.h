#pragma once

#include "ui_base/navigation.h"

class AdminKeyPage;

// The personal-key set-up page (create or import a key) under its own title
// bar; the back arrow closes it without a result, and the caller checks the
// key again when it closes.
class KeySetup2Page : public Page {
    Q_OBJECT
public:
    explicit KeySetup2Page(QWidget *parent = nullptr);

    AdminKeyPage *keyPage() const { return m_keyPage; }
    // The title in `language`: "en", "fr", "es"; English for any other.
    static QString title(const QString &language);
    static constexpr int bodyMaxWidth = 860;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AdminKeyPage *m_keyPage;
};
