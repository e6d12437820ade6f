#pragma once

// A list read again after a change whose result is not known (the reply was
// lost or could not be read, Failure::Unknown): whether the list could be
// read, why not, and the first item that shows the change was done.
//
//     const api::Lookup<TaskModel> lookup = co_await api::lookFor(
//         AppService().getTasksChecked(), [sent](const TaskModel &t) { return t.keyAuthor == sent.keyAuthor; });
//
// Nothing is found in a list that could not be read, so `found` set means it
// was done; `read` false means it is still not known. Each screen gives the
// test of its own change.

#include "services/api_calls.h"

#include <QCoroTask>

#include <optional>

namespace api {

template <typename T>
struct Lookup {
    bool read = false;
    QString message; // why the list could not be read
    std::optional<T> found;
};

// Awaits `read` and looks in what it gave for the first item that `matches`
// accepts. `matches` is kept by value in the waiting frame.
template <typename T, typename Match>
QCoro::Task<Lookup<T>> lookFor(QCoro::Task<ListResult<T>> read, Match matches)
{
    const ListResult<T> list = co_await read;
    Lookup<T> out;
    out.read = list.ok;
    out.message = list.message;
    if (list.ok) {
        for (const T &item : list.items) {
            if (matches(item)) {
                out.found = item;
                break;
            }
        }
    }
    co_return out;
}

} // namespace api
