/*
 * Builds random JSON documents out of small pieces: random keys, text, dates and picture records,
 * which one method assembles into a full record. Each random value comes from a single engine held
 * by the generator, so a result depends on the seed and on every draw made before it. Adding,
 * removing or reordering a draw therefore changes all later values for the same seed.
 */
#pragma once

// Realistic documents of the getDocs reply for the benchmarks: keys, prose
// with accented words and line breaks, pictures, PDF pages and notes, drawn
// from a seeded generator so that every run reads the same reply.

#include "models/json_record.h"

#include <cstdio>
#include <random>
#include <string>

namespace benchgen {

class Gen {
public:
    explicit Gen(unsigned seed) : m_rng(seed) {}

    // Both ends are inclusive, and lo must not exceed hi. Each call advances the shared engine.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    std::string key()
    {
        static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::string s(20, ' ');
        // The 62 characters have indexes 0 to 61, so the array's terminating zero is never picked.
        for (char &c : s)
            c = kAlphabet[between(0, 61)];
        return s;
    }

    // Prose of about `bytes` bytes with some accented words and line breaks.
    std::string prose(size_t bytes)
    {
        static const char *kWords[] = {"the",      "invoice",  "montant", "échéance", "payment", "contract",
                                       "assurance", "référence", "client",  "total",    "2024",    "EUR",
                                       "fecha",    "señor",    "address", "Straße",   "period",  "électricité",
                                       "account",  "number",   "due",     "société",  "page",    "of"};
        std::string s;
        s.reserve(bytes + 16);
        int sinceBreak = 0;
        // Whole words are added until the size is reached, so the text can run a few bytes over
        // and ends in a space or line break. For 0 bytes it is empty.
        while (s.size() < bytes) {
            s += kWords[between(0, int(std::size(kWords)) - 1)];
            // A break can come after the 13th word at the earliest, then with a chance of one in
            // four per word. The second draw happens only once the count has passed 12.
            if (++sinceBreak > 12 && between(0, 3) == 0) {
                s += '\n';
                sinceBreak = 0;
            } else {
                s += ' ';
            }
        }
        return s;
    }

    std::string date(bool zulu)
    {
        char buf[40];
        // Days stop at 28 so that the date is valid in every month, February included.
        std::snprintf(buf, sizeof buf, "20%02d-%02d-%02dT%02d:%02d:%02d.%03d%s", between(18, 25), between(1, 12),
                      between(1, 28), between(0, 23), between(0, 59), between(0, 59), between(0, 999),
                      zulu ? "Z" : "");
        return buf;
    }

    Json picture() { return Json{{"keyImage", key()}, {"keyImageThumbnail", key()}}; }

    Json keys(int lo, int hi)
    {
        // Starting from an explicit array keeps a count of zero as an empty list rather than null.
        Json a = Json::array();
        for (int i = between(lo, hi); i > 0; --i)
            a.push_back(key());
        return a;
    }

    Json document()
    {
        Json d = Json::object();
        d["keyDoc"] = key();
        d["keyDocAI"] = key();
        d["keyFamily"] = "family0000000000000";
        d["keyAuthor"] = key();
        d["description"] = prose(size_t(between(20, 300)));
        d["isPrivate"] = between(0, 9) == 0;
        d["categoriesKey"] = keys(1, 3);
        d["personsKey"] = keys(1, 3);
        d["locationsKey"] = keys(0, 2);
        Json messages = Json::array();
        for (int i = between(0, 4); i > 0; --i)
            messages.push_back({{"keyUser", key()}, {"message", prose(size_t(between(10, 200)))}, {"publishedDate", date(true)}});
        d["messages"] = messages;
        d["grokTypeDocument"] = "invoice";
        d["grokLocation"] = "Lyon, France";
        d["grokPeople"] = "Anne Martin, Paul Martin";
        d["grokDocDate"] = "2024-02-28";
        d["grokSummary"] = prose(size_t(between(300, 900)));
        // About four dates in five carry the Z suffix; the rest have no zone.
        d["publishedDate"] = date(between(0, 4) != 0);
        d["archive"] = between(0, 9) == 0 ? "Y" : "";
        Json pictures = Json::array();
        for (int i = between(0, 5); i > 0; --i)
            pictures.push_back(picture());
        d["pictures"] = pictures;
        Json pdfs = Json::array();
        for (int i = between(0, 2); i > 0; --i) {
            Json pages = Json::array();
            // A PDF has at least one page, while the list of PDFs itself may be empty.
            for (int p = between(1, 10); p > 0; --p)
                pages.push_back(picture());
            pdfs.push_back({{"keyPdf", key()}, {"pdfName", "scan-" + key() + ".pdf"}, {"pages", pages}});
        }
        d["pdfs"] = pdfs;
        d["fulltext"] = prose(size_t(between(1500, 6000)));
        d["isDescriptionEncrypted"] = false;
        d["userTypeDocument"] = between(0, 3) == 0 ? "Bill" : "";
        return d;
    }

private:
    std::mt19937 m_rng;
};

} // namespace benchgen
