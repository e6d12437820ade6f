#pragma once

// Small values of the forms that never travel as JSON.

#include <QString>

#include <optional>

// The state of one input field of a form, kept beside the field's editor.
// A form clears a field by replacing its record with a new one.
struct TxtControlerModel {
    // The validation message shown under the field; none while it is valid.
    std::optional<QString> error;
    QString text;
};

// A pair of texts (the stored PDF viewer keeps one per page: the thumbnail's
// stored-file key and its signed link, "" until fetched).
struct ItemKV {
    QString key;
    QString value;
};
