#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The console table, keeping the real time of each benchmark so that ratios can be printed
// at the end. A benchmark is named by its function and arguments ("BM_Repaint/512/0"),
// whatever options it ran with; one run with repetitions counts with its median.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const auto& name = run.run_name;
            m_times[name.function_name + (name.args.empty() ? "" : "/" + name.args)] =
                run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // "pszWhat  time of pszOf / time of pszTo", when both ran.
    void PrintRatio(const char* pszWhat, const char* pszOf, const char* pszTo) {
        if (m_times.count(pszOf) && m_times.count(pszTo))
            std::printf("%-58s %6.2f\n", pszWhat, m_times[pszOf] / m_times[pszTo]);
    }

private:
    std::map<std::string, double> m_times;
};
