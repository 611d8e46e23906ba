#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The console table of Google Benchmark, then ratios of the runs' times in plain text: a ratio
// against a peer of the same run is what a shared machine's load leaves alone.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the ratio lines follow the table and should not inherit its colours.
    RatioReporter()
        : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // "`name` / `label` = ratio" of the runs called `name` and `peer`; nothing when either is missing.
    void printRatio(const std::string& name, const std::string& peer, const std::string& label) const {
        const auto a = times_.find(name), b = times_.find(peer);
        if (a == times_.end() || b == times_.end() || b->second <= 0) return;
        std::printf("%s / %s = %.2f\n", name.c_str(), label.c_str(), a->second / b->second);
    }

private:
    std::map<std::string, double> times_;
};
