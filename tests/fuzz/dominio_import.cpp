// The Domínio import's reader: every line of a file is read with its place
// (IDs from 1 per record type, each hanging on a record above it that exists)
// or refused by its number, never a crash or a hang; an entry line read names an
// account.
#include "FuzzSupport.h"
#include "uLeitorDominio.h"

#include <QStringList>

using namespace ctb::monthly_routines;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList linhas = ug::LinhasArquivoDominio(ctb::fuzz::bytes(data, size));
    LeitorDominio leitor;
    int contagem[4] = {0, 0, 0, 0};
    for (int i = 0; i < linhas.size(); ++i) {
        const int numero = i + 1;
        std::optional<RegistroDominioLido> lido;
        try {
            lido = leitor.ler(linhas[i], numero);
        } catch (const ug::ErroDominio& e) {
            FUZZ_CHECK(e.linha() == numero, "a refusal names another line: " + e.mensagem());
            FUZZ_CHECK(e.mensagem().startsWith(QStringLiteral("Linha %1: ").arg(numero)), e.mensagem());
            return 0;
        }
        if (!lido)
            continue;
        const int nivel = int(lido->registro.index());
        FUZZ_CHECK(nivel < 4, "the trailer read as a record");
        FUZZ_CHECK(lido->id == ++contagem[nivel], "an ID out of file order");
        FUZZ_CHECK(nivel == 0 ? lido->pai == 0 : lido->pai >= 1 && lido->pai <= contagem[nivel - 1],
                   "a record hangs on a parent not read: " + linhas[i].left(20));
        if (const auto* l = std::get_if<ug::DominioLancamento>(&lido->registro))
            FUZZ_CHECK(!CodigoDominioVazio(l->contaDebito) || !CodigoDominioVazio(l->contaCredito),
                       "an entry line without an account read");
    }
    return 0;
}
