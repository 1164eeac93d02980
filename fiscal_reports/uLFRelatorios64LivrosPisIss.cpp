// The PIS/COFINS and ISSQN registers of entries and exits.
#include "uLFRelatorios64LivrosPisIss.h"

#include "Query.h"
#include "uLFRelatorios64.h"
#include "uLFRelatorios64Resumos.h"
#include "uLFRelatoriosLivros.h"
#include "uValores.h"

namespace ctb::fiscal_reports {

using namespace livro;

namespace {

// Identity of a cancelled or denied line: the entries' PIS/COFINS as the ICMS
// entries', every other as here.
constexpr LargurasIdentidade IdentidadeEntradas{7, 5, 10, 3};
constexpr LargurasIdentidade IdentidadeSaidas{10, 6, 8, 5};

// A total kept by the builder: each new sum truncated to cents.
void somarTruncado(Currency& total, Currency valor) { total = ug::Trunc2Casas(total + valor); }

// The columns of the PIS/COFINS detail.
struct DetalhePis : ColunasLivro {
    DetalhePis(db::Query& q, bool entradas)
        : ColunasLivro(q), dataMov(entradas ? &q.fieldByName("DATA_MOV_ENT") : nullptr),
          pisBase(q.fieldByName("PIS_BASE")), pisAliquota(q.fieldByName("PIS_ALIQ")), pis(q.fieldByName("PIS_VALOR")),
          cofinsBase(q.fieldByName("COFINS_BASE")), cofinsAliquota(q.fieldByName("COFINS_ALIQ")),
          cofins(q.fieldByName("COFINS_VALOR"))
    {
    }

    db::Field* dataMov;
    db::Field &pisBase, &pisAliquota, &pis, &cofinsBase, &cofinsAliquota, &cofins;
};

// The columns of the ISSQN detail.
struct DetalheIss : ColunasLivro {
    explicit DetalheIss(db::Query& q)
        : ColunasLivro(q), base(q.fieldByName("ISSQN_BC")), aliquota(q.fieldByName("ISSQN_ALIQ")),
          iss(q.fieldByName("ISSQN"))
    {
    }

    db::Field &base, &aliquota, &iss;
};

// What opens a value line of the exits' PIS/COFINS and of both ISSQN registers:
// species 10, series 6, number 20, day 5, state 2, the accounting value in 16,
// then the CFOP and the caption right-aligned in `largura`.
QString inicio(const ColunasLivro& d, const QString& rotulo, int largura)
{
    return Texto(d.especie.asString().trimmed(), 10) + u' ' + Texto(d.serie.asString().trimmed(), 6) + u' '
           + Texto(d.numero.asString().trimmed(), 20) + u' ' + Texto(Dia(d.dataDoc.asDate()), 5) + u' '
           + Texto(d.estado.asString().trimmed(), 2) + Valor(d.contabil.asCurrency(), 16)
           + Direita(d.cfop.asString().trimmed() + rotulo, largura);
}

// A totals line: the label in 46, `antes` blanks, the base in 15, 9 blanks and
// each value in 17.
QString linhaTotal(const char* rotulo, int antes, Currency base, std::initializer_list<Currency> valores)
{
    QString out = Texto(QString::fromLatin1(rotulo), 46) + Brancos(antes) + Valor(base, 15) + Brancos(9);
    for (const Currency v : valores)
        out += Valor(v, 17);
    return out;
}

void linhasEntradaPis(TfmLFRelatorios64& j, const DetalhePis& d, const QString& nome)
{
    // A long number widens its field and moves the rest of the PIS line only.
    const int larguraNumero = d.numero.asString().trimmed().size() > 10 ? 20 : 10;
    Adicionar(j, Texto(Data(d.dataMov->asDate()), 14) + Texto(d.especie.asString(), 7) + Texto(d.serie.asString(), 5)
                     + Texto(d.numero.asString(), larguraNumero) + Brancos(2) + Texto(Data(d.dataDoc.asDate()), 14)
                     + Texto(d.emitente.asString(), 10) + Texto(d.estado.asString(), 4)
                     + Valor(d.contabil.asCurrency(), 13) + Direita(u'0' + d.cfop.asString().mid(1, 4), 8)
                     + Direita(QStringLiteral("PIS:"), 13) + Valor(d.pisBase.asCurrency(), 12, TresCasas)
                     + Valor(d.pisAliquota.asCurrency(), 8) + Valor(d.pis.asCurrency(), 12) + Brancos(2)
                     + Observacao(d.observacao.asString(), 1, 40));
    Adicionar(j, Nome(nome, 60) + Brancos(25) + Direita(QStringLiteral(" COFINS:"), 15)
                     + Valor(d.cofinsBase.asCurrency(), 12) + Valor(d.cofinsAliquota.asCurrency(), 8)
                     + Valor(d.cofins.asCurrency(), 12) + Brancos(2) + Observacao(d.observacao.asString(), 41, 40));
}

void linhasSaidaPis(TfmLFRelatorios64& j, const DetalhePis& d, const QString& nome)
{
    AdicionarTextoLivre(j,
                        inicio(d, QStringLiteral("     PIS:"), 21) + Valor(d.pisBase.asCurrency(), 14)
                            + Valor(d.pisAliquota.asCurrency(), 10) + Valor(d.pis.asCurrency(), 16) + Brancos(10),
                        d.observacao.asString());
    Adicionar(j, Nome(nome, 50) + Direita(QStringLiteral("  COFINS:"), 34) + Valor(d.cofinsBase.asCurrency(), 14)
                     + Valor(d.cofinsAliquota.asCurrency(), 10) + Valor(d.cofins.asCurrency(), 16) + Brancos(5));
}

// Both ISSQN registers; they differ in whose name they print and their message.
void MontarIss(TfmLFRelatorios64& j, const ArgumentosLF& a, bool entradas)
{
    enum { ResumoUFCFOP = 0, NomeEmitente = 1 };
    Montar(j, a, entradas ? QStringLiteral("Entrada") : QStringLiteral("Saída"), QString(), [&](db::Query& q) {
        const ContextoRelatorio& c = a.contexto;
        Nomes nomes = NomesDosParceiros(entradas);
        // "S": the operation's tax is withheld, else debited.
        Nomes calculo(QStringLiteral("OFCALCISSQN"), QStringLiteral("AFVC0901"), QStringLiteral("Cod_op"));
        Currency base, debitado, retido;
        const DetalheIss d(q);
        Percorrer(j, q, d, IdentidadeSaidas, true, [&] {
            const Currency iss = d.iss.asCurrency();
            const bool reter = calculo.nome(d.operacao.asString()).trimmed() == u"S";
            const Currency linhaDebitado = reter ? Currency() : iss, linhaRetido = reter ? iss : Currency();
            AdicionarTextoLivre(j,
                                inicio(d, QStringLiteral("      ISSQN:"), 24) + Valor(d.base.asCurrency(), 14)
                                    + Valor(d.aliquota.asCurrency(), 10) + Valor(linhaDebitado, 16)
                                    + Valor(linhaRetido, 16) + Brancos(2),
                                d.observacao.asString());
            if (c.opcao(NomeEmitente))
                Adicionar(j, Nome(nomes.nome(d.emitente.asString()), 60));
            base += d.base.asCurrency();
            somarTruncado(debitado, linhaDebitado);
            somarTruncado(retido, linhaRetido);
        });
        Adicionar(j, Regua(), Junto::ComSeguinte);
        Adicionar(j, linhaTotal("Total ISSQN R$", 40, base, {debitado, retido}));
        q.close();
        if (c.opcao(ResumoUFCFOP))
            MontarRelLivroResumoUF_CFOP_ISSQN(j, a);
        else
            MontarRelLivroSaidaResumoCFOP_ISSQN(j, a);
    });
}

}  // namespace

void MontarRelLivroEntradaPIS_COFINS(TfmLFRelatorios64& j, const ArgumentosLF& a)
{
    enum { ResumoUFCFOP = 1, NomeEmitente = 2 };
    Montar(j, a, QStringLiteral("Entrada"), QString(), [&](db::Query& q) {
        const ContextoRelatorio& c = a.contexto;
        CriarTotais(j, {"Geral", "Total PIS:", "Total COFINS:"});
        Nomes fornecedores = NomesDosParceiros(true);
        const DetalhePis d(q, true);
        Percorrer(j, q, d, IdentidadeEntradas, false, [&] {
            linhasEntradaPis(j, d, c.opcao(NomeEmitente) ? fornecedores.nome(d.emitente.asString()) : QString());
            j.TotalizarRegistros(false, QStringLiteral("Geral"), d.contabil.asCurrency());
            SomarPositivo(j, QStringLiteral("Total PIS:"), d.pis.asCurrency());
            SomarPositivo(j, QStringLiteral("Total COFINS:"), d.cofins.asCurrency());
        });
        Adicionar(j, Regua(), Junto::ComSeguinte);
        for (const char* chave : {"Geral", "Total PIS:", "Total COFINS:"})
            Adicionar(j, LinhaTotal(j, QString::fromLatin1(chave)));
        q.close();
        if (c.opcao(ResumoUFCFOP))
            MontarRelLivroResumoUF_CFOP_PIS_COFINS(j, a);
        else
            MontarRelLivroEntradaResumoCFOP_PIS_COFINS(j, a);
    });
}

void MontarRelLivroSaidaPIS_COFINS(TfmLFRelatorios64& j, const ArgumentosLF& a)
{
    enum { ResumoUFCFOP = 0, NomeEmitente = 1 };
    Montar(j, a, QStringLiteral("Saída"), QString(), [&](db::Query& q) {
        const ContextoRelatorio& c = a.contexto;
        // The PIS base a plain sum, the others truncated; every sign counts.
        Currency basePis, pis, baseCofins, cofins;
        Nomes clientes = NomesDosParceiros(false);
        const DetalhePis d(q, false);
        Percorrer(j, q, d, IdentidadeSaidas, true, [&] {
            linhasSaidaPis(j, d, c.opcao(NomeEmitente) ? clientes.nome(d.emitente.asString()) : QString());
            basePis += d.pisBase.asCurrency();
            somarTruncado(pis, d.pis.asCurrency());
            somarTruncado(baseCofins, d.cofinsBase.asCurrency());
            somarTruncado(cofins, d.cofins.asCurrency());
        });
        Adicionar(j, Regua(), Junto::ComSeguinte);
        Adicionar(j, linhaTotal("Total PIS R$", 25, basePis, {pis}));
        Adicionar(j, linhaTotal("Total  COFINS R$", 25, baseCofins, {cofins}));
        q.close();
        if (c.opcao(ResumoUFCFOP))
            MontarRelLivroResumoUF_CFOP_PIS_COFINS(j, a);
        else
            MontarRelLivroSaidaResumoCFOP_PIS_COFINS(j, a);
    });
}

void MontarRelLivroEntradaISSQN(TfmLFRelatorios64& j, const ArgumentosLF& a) { MontarIss(j, a, true); }

void MontarRelLivroSaidaISSQN(TfmLFRelatorios64& j, const ArgumentosLF& a) { MontarIss(j, a, false); }

void RegistrarLivrosPisIss()
{
    RegistrarConstrutorLF(ConstrutorLF::MontarRelLivroEntradaPIS_COFINS, MontarRelLivroEntradaPIS_COFINS);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelLivroSaidaPIS_COFINS, MontarRelLivroSaidaPIS_COFINS);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelLivroEntradaISSQN, MontarRelLivroEntradaISSQN);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelLivroSaidaISSQN, MontarRelLivroSaidaISSQN);
}

}  // namespace ctb::fiscal_reports
