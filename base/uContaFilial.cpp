/*
 * Swaps the debit and credit accounts of a posting for those a branch has mapped, and fills one
 * company's chart of accounts from another's. The mapping runs two lookups through Mapeada, one
 * for the partner and one for the operation, and writes only where an account is found. The three
 * settings are plain reads that callers combine with these routines; nothing here checks them
 * before acting.
 */
#include "uContaFilial.h"

#include "Statement.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLancamento.h"

namespace ug {

namespace {

// Anything other than exactly "S" counts as off, a lower-case "s" included.
bool Ligado(const char* chave) { return dmGlobal->ConfigEmpresa(QString::fromLatin1(chave), QStringLiteral("N")) == u"S"; }

// One mapped account of the branch, 0 when none.
int Mapeada(const QString& coluna, const QString& id, const QString& colunaCodigo, const QString& filial,
            const QString& codigo)
{
    // The filter on accounts above 0 passes over rows whose mapping is empty; with no row left,
    // CarregaNumeroInteiro gives 0.
    return int(CarregaNumeroInteiro(
        QStringLiteral("first 1 coalesce(") + NomeSql(coluna) + QStringLiteral(", 0)"), QStringLiteral("ACXC94XP"),
        QStringLiteral("where XPID = :id and XPLOCAL = :filial and ") + NomeSql(colunaCodigo) +
            QStringLiteral(" = :codigo and coalesce(") + NomeSql(coluna) + QStringLiteral(", 0) > 0"),
        {{QStringLiteral("id"), id}, {QStringLiteral("filial"), filial}, {QStringLiteral("codigo"), codigo}}));
}

}  // namespace

bool LFContaPorFilial() { return Ligado("LF_CONTA_FILIAL"); }
bool LFCopiarPlanoContas() { return Ligado("LF_COPIAR_PLANO"); }
bool LFContaPorMapeamento() { return Ligado("LF_CONTA_MAPEAMENTO"); }

void LFMovVerificaContaContabilFilial(int& credito, int& debito, const QString& filial, const QString& parceiro,
                                      const QString& operacao)
{
    const bool entrada = EmitenteFornecedor(TipoOperacao(operacao));
    // The partner's side: an entry's credit (supplier), an exit's debit (customer);
    // the operation's 'T' row gives the other side.
    struct Lado {
        // A reference to the caller's credito or debito, so assigning it in the loop changes the
        // caller's variable.
        int& conta;
        const char *coluna, *id, *colunaCodigo;
        const QString& codigo;
    };
    const Lado lados[] = {
        {entrada ? credito : debito, entrada ? "PCCODIGOCREDITO" : "PCCODIGODEBITO", entrada ? "E" : "S",
         entrada ? "FOCODIGO" : "CLCODIGO", parceiro},
        {entrada ? debito : credito, entrada ? "PCCODIGODEBITO" : "PCCODIGOCREDITO", "T", "OFCODIGO", operacao},
    };
    // With no mapping the incoming account stays. For an entry with credito 10 and debito 20, a
    // partner row mapping 500 and no 'T' row, the result is 500 and 20.
    for (const Lado& l : lados)
        if (const int c = Mapeada(QString::fromLatin1(l.coluna), QString::fromLatin1(l.id),
                                  QString::fromLatin1(l.colunaCodigo), filial, l.codigo);
            c > 0)
            l.conta = c;
}

void ImportarPlanoContas(int origem, int destino)
{
    // Used for both the insert list and the select list, so the positions match; a column missing
    // here is not copied.
    static const QString colunas = QStringLiteral(
        "PCCODIGO, PCDESCRICAO, PCDREEXCLUSIVO, PCLETRA, PCNIVEL, PCLOCAL, PCTIPO, PCPULAPAGINA, PCSALDO, CCCODIGO, "
        "PCORDENACAO, MOMOEDA, PCLETRACONTA, PCORDENACAODRE, HCCODIGO, PCCLASSIFICACAO, HCCODIGODEBITO, PCRATEIO, "
        "PCCCUSTOOBRIG, PCDISPONIVELDFC, PCCODIGONATUREZA, PCCODIGOEXPORTACAO");
    ctb::db::UnitOfWork copia(dmGlobal->IBTransaction1());
    // With codes 1, 2, 3 in the source and 2 in the target, only 1 and 3 go in, and the target's
    // own 2 is untouched. Running it again, or with origem equal to destino, inserts nothing.
    ctb::db::Statement s(dmGlobal->Database1,
                         QStringLiteral("insert into ACBC15PC (PACODIGO, ") + colunas +
                             QStringLiteral(") select cast(:destino as smallint), ") + colunas +
                             QStringLiteral(" from ACBC15PC o where o.PACODIGO = :origem and not exists (select 1 "
                                            "from ACBC15PC d where d.PACODIGO = :destino2 and d.PCCODIGO = "
                                            "o.PCCODIGO)"),
                         &dmGlobal->IBTransaction1());
    s.setParams({{QStringLiteral("destino"), destino},
                 {QStringLiteral("origem"), origem},
                 {QStringLiteral("destino2"), destino}});
    s.execute();
    copia.commit();
}

}  // namespace ug
