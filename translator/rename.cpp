#include "rename.h"

#include "input.h"
#include "words.h"

namespace {

bool is_alias(std::string_view w)
{
    return !input.aliases.empty() && input.alias_letter[static_cast<unsigned char>(upper(w[0]))] &&
           input.aliases.count(upper(w));
}

} // namespace

void reserved_symbols(std::string_view line, const line_fields &f, const statement &st,
                      std::vector<field> &found)
{
    if (st.label.len && word_is(st.label.of(line), reserved))
        found.push_back(st.label);
    const word_info *op = word_lookup(st.op.of(line));
    for (const operand_name *w = f.begin(st); w != f.end(st); ++w) {
        const word_info *name = word_lookup(w->of(line));
        if (!name || !name->is(reserved))
            continue;
        if (name->is(pair_name) && op && op->names_register(w->operand))
            continue;
        if (!is_alias(w->of(line)))
            found.push_back(*w);
    }
}
