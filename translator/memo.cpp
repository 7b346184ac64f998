#include "memo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "filter.h"
#include "input.h"
#include "layout.h"
#include "warnings.h"
#include "words.h"

using std::string;
using std::string_view;
using entry = translation_memo::entry;

// (off for the tests that compare both ways)
bool memo_enabled = !std::getenv("KOV_NO_MEMO");

namespace {

constexpr std::size_t most_codes = 1u << 12, most_text = 1u << 19;
constexpr char mark[] = "\xFF\xC2\xFF\n";

// Room for one more entry: the slots made twice as many at half full,
// every entry dropped when they hold their most.
void room_for(translation_memo &m, std::size_t more)
{
    if (m.entries.size() >= most_codes || m.text.size() + more > most_text) {
        m.entries.clear();
        m.text.clear();
        std::fill(m.slots.begin(), m.slots.end(), 0);
    }
    if (2 * (m.entries.size() + 1) <= m.slots.size())
        return;
    m.slots.assign(m.slots.empty() ? 1024 : 2 * m.slots.size(), 0);
    for (std::size_t k = 0; k < m.entries.size(); ++k) {
        const entry &e = m.entries[k];
        memo_key key{string_view(m.text.data() + e.key_at, e.key_len), {e.head[0], e.head[1]}, e.hash};
        memo_detail::slot_of(m, key) = static_cast<std::uint32_t>(k + 1);
    }
}

} // namespace

entry *memo_add(const memo_key &k)
{
    translation_memo &m = input.memo;
    room_for(m, k.code.size());
    entry e;
    e.hash = k.hash;
    e.head[0] = k.head[0];
    e.head[1] = k.head[1];
    e.key_at = static_cast<std::uint32_t>(m.text.size());
    e.key_len = static_cast<std::uint32_t>(k.code.size());
    m.text.append(k.code);
    e.out_at = 0;
    e.out_len = translation_memo::untranslated;
    m.entries.push_back(e);
    memo_detail::slot_of(m, k) = static_cast<std::uint32_t>(m.entries.size());
    return &m.entries.back();
}

entry *memo_translate(const memo_key &k)
{
    translation_memo &m = input.memo;
    input.captured_own = false;
    string out = input.translate(string(k.code) + "\n");
    const bool one_line = !out.empty() && out.find('\n') == out.size() - 1;
    if (one_line)
        out.pop_back();
    std::string laid;
    std::size_t column = 0, trail = 0;
    const bool own = input.captured_own;
    // a line with words of kov's own that the writer lays out its own way is scanned
    const bool laid_out = one_line && own && laying_out();
    const bool kept = one_line && (!laid_out || laid_code(out, laid, column, trail));
    // (the memo may start afresh for the room: the code is then kept anew)
    const entry was = *memo_find(m, k);
    room_for(m, out.size() + laid.size());
    entry *e = memo_find(m, k);
    if (!e) {
        e = memo_add(k);
        e->quiet_epoch = was.quiet_epoch;
        e->look_at = was.look_at;
        e->look_len = was.look_len;
    }
    e->out_len = translation_memo::none;
    e->look_tells = true;
    if (!kept)
        return e;
    e->out_at = static_cast<std::uint32_t>(m.text.size());
    e->out_len = static_cast<std::uint32_t>(out.size());
    m.text.append(out);
    e->own = own;
    e->look_tells = look_tells(out);
    if (laid_out) {
        e->laid_at = static_cast<std::uint32_t>(m.text.size());
        e->laid_len = static_cast<std::uint32_t>(laid.size());
        e->laid_trail = static_cast<std::uint32_t>(trail);
        e->laid_column = static_cast<std::uint32_t>(column);
        m.text.append(laid);
    }
    return e;
}

void memo_stale() { ++input.memo.epoch; }

namespace {

// A line begins in the run: its mark given first when the run begins.
inline void begin_line(translation_memo &m, string &to)
{
    if (!m.run_open) {
        to.append(mark, sizeof mark - 1);
        m.run_open = true;
    }
}

} // namespace

void memo_write_laid(const entry &e, string_view rest, string &to)
{
    translation_memo &m = input.memo;
    begin_line(m, to);
    lay_out_kept(string_view(m.text.data() + e.laid_at, e.laid_len), e.laid_column, e.laid_trail, rest, m.replay);
}

void memo_begin_run(string &to) { begin_line(input.memo, to); }

void memo_end_run()
{
    translation_memo &m = input.memo;
    if (!m.run_open)
        return;
    m.replay_ends.push_back(m.replay.size());
    m.run_open = false;
}

void replay_lines()
{
    translation_memo &m = input.memo;
    const std::size_t end = m.replay_ends[m.replay_next++];
    out_write(m.replay.data() + m.replay_at, end - m.replay_at);
    m.replay_at = end;
    if (m.replay_next == m.replay_ends.size() && !m.run_open) {
        m.replay.clear();
        m.replay_ends.clear();
        m.replay_at = m.replay_next = 0;
    } else if (m.replay_at >= (1u << 16)) {
        // the scanner is a mark behind the stage: what it wrote goes
        m.replay.erase_front(m.replay_at);
        m.replay_ends.erase(m.replay_ends.begin(), m.replay_ends.begin() + static_cast<std::ptrdiff_t>(m.replay_next));
        for (std::size_t &e : m.replay_ends)
            e -= m.replay_at;
        m.replay_at = m.replay_next = 0;
    }
}
