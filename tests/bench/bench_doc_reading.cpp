// Reading a full document list: the bare JSON parse of a realistic reply of
// 10,000 documents against the parse followed by reading every DocModel.
// Prints both times and their ratio; the reading should cost no more than
// the parse itself (ratio at most 2).
#include "models/doc_model.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <random>
#include <string>

namespace {

constexpr int kDocs = 10000;

class Gen {
public:
    explicit Gen(unsigned seed) : m_rng(seed) {}

    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    std::string key()
    {
        static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::string s(20, ' ');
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
        while (s.size() < bytes) {
            s += kWords[between(0, int(std::size(kWords)) - 1)];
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
        std::snprintf(buf, sizeof buf, "20%02d-%02d-%02dT%02d:%02d:%02d.%03d%s", between(18, 25), between(1, 12),
                      between(1, 28), between(0, 23), between(0, 59), between(0, 59), between(0, 999),
                      zulu ? "Z" : "");
        return buf;
    }

    Json picture() { return Json{{"keyImage", key()}, {"keyImageThumbnail", key()}}; }

    Json keys(int lo, int hi)
    {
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
        d["publishedDate"] = date(between(0, 4) != 0);
        d["archive"] = between(0, 9) == 0 ? "Y" : "";
        Json pictures = Json::array();
        for (int i = between(0, 5); i > 0; --i)
            pictures.push_back(picture());
        d["pictures"] = pictures;
        Json pdfs = Json::array();
        for (int i = between(0, 2); i > 0; --i) {
            Json pages = Json::array();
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

const std::string &replyBytes()
{
    static const std::string bytes = [] {
        Gen gen(20240506);
        std::string out;
        out.reserve(size_t(kDocs) * 8 * 1024);
        out += '[';
        for (int i = 0; i < kDocs; ++i) {
            if (i)
                out += ',';
            out += gen.document().dump();
        }
        out += ']';
        return out;
    }();
    return bytes;
}

QList<DocModel> readDocs(const Json &reply)
{
    QList<DocModel> docs;
    docs.reserve(qsizetype(reply.size()));
    for (const Json &d : reply)
        docs.append(DocModel::fromJson(d));
    return docs;
}

void BM_ParseOnly(benchmark::State &state)
{
    const std::string &bytes = replyBytes();
    for (auto _ : state) {
        Json reply = Json::parse(bytes);
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_ParseAndRead(benchmark::State &state)
{
    const std::string &bytes = replyBytes();
    for (auto _ : state) {
        const Json reply = Json::parse(bytes);
        QList<DocModel> docs = readDocs(reply);
        if (docs.size() != kDocs)
            state.SkipWithError("wrong document count");
        benchmark::DoNotOptimize(docs);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// Keeps the mean real time of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                seconds[r.run_name.function_name] = r.GetAdjustedRealTime() / 1000.0;
    }
    std::map<std::string, double> seconds;
};

} // namespace

BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
#if defined(__GLIBC__)
    // By default glibc hands freed memory back to the system after every
    // round and takes it again, page by page, in the next: on a virtual
    // machine those first-touch page faults cost more than the parse and the
    // reading together and would swamp what is measured here. Keep it.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    std::printf("allocator: freed memory kept between rounds\n");
#endif
    const std::string &bytes = replyBytes();
    std::printf("getDocs reply: %d documents, %.1f MB of JSON\n", kDocs, double(bytes.size()) / 1e6);
    // One untimed round so that both measurements start from a warm heap.
    benchmark::DoNotOptimize(readDocs(Json::parse(bytes)));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double parse = reporter.seconds["BM_ParseOnly"];
    const double both = reporter.seconds["BM_ParseAndRead"];
    if (parse <= 0 || both <= 0)
        return 1;
    const double ratio = both / parse;
    std::printf("parse only: %.0f ms; parse and read into DocModel: %.0f ms; ratio %.2f (goal: at most 2.00, %s)\n",
                parse * 1000, both * 1000, ratio, ratio <= 2.0 ? "met" : "missed");
    return 0;
}
