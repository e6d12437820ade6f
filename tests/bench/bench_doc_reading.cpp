// Reading a full document list: the bare JSON parse of a realistic reply of
// 10,000 documents against the parse followed by reading every DocModel.
// Prints both times and their ratio; the reading should cost no more than
// the parse itself (ratio at most 2).
#include "doc_reply_gen.h"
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

const std::string &replyBytes()
{
    static const std::string bytes = [] {
        benchgen::Gen gen(20240506);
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
