// A row sink for reader tests that keeps each row's captured LOB values as "column:bytes".
#pragma once

#include <string>
#include <vector>

#include "rows/lob_capture.h"
#include "rows/row_hooks.h"

// The sink holds the address of this object and the hooks hold the address of the sink, so a copy
// would still feed the original; that is why copying is deleted.
struct captured_lobs {
    std::vector<std::vector<std::string>> rows;
    row_sink sink{this, nullptr, take_row, nullptr, true};
    row_hooks hooks;

    captured_lobs() { hooks.sink = &sink; }
    captured_lobs(const captured_lobs&) = delete;
    captured_lobs& operator=(const captured_lobs&) = delete;

    static int take_row(void* self, const table_plan&, const row_view& view)
    {
        std::vector<std::string> kept;
        // A row without captured LOBs still adds an empty list, so rows keeps one entry per call.
        for (int k = 0; view.lobs != nullptr && k < view.lobs->count; ++k) {
            const captured_lob& v = view.lobs->values[k];
            kept.push_back(std::to_string(v.column) + ":" + std::string(v.bytes.begin(), v.bytes.end()));
        }
        static_cast<captured_lobs*>(self)->rows.push_back(kept);
        return RTN_OK;
    }
};
