#pragma once

// A screen that lets the member choose one picture from the computer and
// hands its bytes and file name to the caller. It never closes itself after
// a choice: the caller does that in `onPicked` if it wants to.

#include <QCoroTask>

#include <functional>
#include <optional>

#include "ui_base/navigation.h"

class QScrollArea;

class TakePictureWidget : public Page
{
    Q_OBJECT
public:
    using OnPicked = std::function<void(const QByteArray &bytes, const QString &fileName)>;

    // The file dialog's one filter.
    static QString imageFilter();
    // The part of a chosen path after its last separator ("\" or "/"); the
    // whole path when it has none.
    static QString fileNameOf(const QString &path);

    TakePictureWidget(const QString &title, const QString &text, OnPicked onPicked, QWidget *parent = nullptr);

    // The name of the last choice; none before one.
    std::optional<QString> fileName() const { return m_fileName; }
    QWidget *card() const { return m_card; }

    // Asks for a picture and hands it on.
    QCoro::Task<void> choosePicture();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void close();

    OnPicked m_onPicked;
    std::optional<QString> m_fileName;
    QWidget *m_card;
};
