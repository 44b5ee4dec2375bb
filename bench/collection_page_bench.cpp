// What a collector's page costs: the HTML page of a thousand cards, each with its picture, built
// from the decoded cards; and the same from the card images' bits, decoding included.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/decode_program/picture/collection_page.hpp"
#include "decode/decode_card.hpp"
#include "tests/support/card_images.hpp"

namespace torvelin {
namespace {

using testing_support::fresh_card;
using testing_support::published_card;
using testing_support::with_bits;

// A thousand cards of both face values, each with its own count of units used, the used-up ones
// marked, and one card in ten read with a bit wrong.
std::vector<decode::CardBits> thousand_cards() {
    std::vector<decode::CardBits> cards;
    for (int i = 0; i < 1000; ++i) {
        const bool fifty = i % 2 == 0;
        const int face = fifty ? 50 : 120;
        const int used = i % (face + 1);
        decode::CardBits bits = with_bits(fifty ? published_card : fresh_card, 107, 256, false);
        bits = with_bits(bits, 107, 106 + used, true);
        if (used == face) bits = with_bits(bits, 249, 256, true);
        if (i % 10 == 9) bits.flip(static_cast<std::size_t>(i % 96));
        cards.push_back(bits);
    }
    return cards;
}

std::vector<app::decode_program::CatalogueEntry> entries_of(
    const std::vector<decode::CardBits>& cards) {
    std::vector<app::decode_program::CatalogueEntry> entries;
    for (std::size_t i = 0; i < cards.size(); ++i)
        entries.push_back(
            {"box/CARTE" + std::to_string(i) + ".CAR", decode::decode_card(cards[i])});
    return entries;
}

void collection_page_of_a_thousand_cards(benchmark::State& state) {
    const auto entries = entries_of(thousand_cards());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string page =
            app::decode_program::collection_page_html(entries, 0, language::Words::english());
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(collection_page_of_a_thousand_cards)->Unit(benchmark::kMillisecond);

void collection_page_of_a_thousand_cards_decoded(benchmark::State& state) {
    const auto cards = thousand_cards();
    for (auto _ : state) {
        const std::string page = app::decode_program::collection_page_html(
            entries_of(cards), 0, language::Words::english());
        benchmark::DoNotOptimize(page.data());
    }
}
BENCHMARK(collection_page_of_a_thousand_cards_decoded)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvelin
