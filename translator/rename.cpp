/*
 * Tests an operand name by its table flags, then its operand position, then the aliases.
 */
#include "rename.h"

#include "statements.h"
#include "words.h"

bool reserved_operand(std::string_view line, const statement &st, const operand_name &w, const word_info *name)
{
    if (!name || !name->is(reserved))
        return false;
    // A reserved word that is no pair name gets no register exemption, whatever the opcode.
    const word_info *op = name->is(pair_name) ? word_lookup(st.op.of(line)) : nullptr;
    if (op && op->names_register(w.operand))
        return false;
    return !alias_of(w.of(line));
}
