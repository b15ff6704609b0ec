#pragma once
// The reference the list benchmarks measure their fill against: rows made beforehand moved
// into a new list with TqvListView::addItems, then sorted, as a window shows them.
#include "controls/qvcomctrls.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

// The rows `list` holds, made into items.
inline std::vector<TqvListItem> itemsOf(const TqvListView& list)
{
    std::vector<TqvListItem> items;
    items.reserve(size_t(list.count()));
    for (int i = 0; i < list.count(); ++i)
        items.push_back(list.item(i));
    return items;
}

inline void addItemsAndSort(benchmark::State& state, const std::function<std::unique_ptr<TqvListView>()>& newList,
                            const std::vector<TqvListItem>& rows)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto list = newList();
        std::vector<TqvListItem> copy = rows;
        state.ResumeTiming();
        list->BeginUpdate();
        list->addItems(std::move(copy));
        list->Sort();
        list->EndUpdate();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
