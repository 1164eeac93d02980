#pragma once
// The Domínio file as the import reads it: each record with its place among the
// records of its type and its parent, the line that breaks the file refused by
// its number.

#include "uArquivoDominio.h"

#include <optional>

namespace ctb::monthly_routines {

// The all-zero code the file writes for "none", or an empty one.
bool CodigoDominioVazio(const QString& codigo);

struct RegistroDominioLido {
    ug::RegistroDominio registro;
    int id = 0;   // from 1 per record type, in file order
    int pai = 0;  // ID of the header, batch or entry line it belongs to; 0 for a header
};

class LeitorDominio {
public:
    // The record of line `numero` (from 1); nothing for the trailer and lines of
    // other types. ug::ErroDominio ("Linha n: ...") for a line the codec refuses,
    // a batch before any header, an entry line before any batch, a share before
    // any entry line of its batch, and an entry line that names no account.
    std::optional<RegistroDominioLido> ler(const QString& linha, int numero);

private:
    // Headers, batches, entry lines, shares: IDs given so far, and the ID of the
    // one later records hang on (0 once a record above it starts anew).
    int m_contagem[4] = {0, 0, 0, 0};
    int m_atual[4] = {0, 0, 0, 0};
};

}  // namespace ctb::monthly_routines
