// The interstate ICMS share register and the assessments by state and by
// municipality: the period's figures by CFOP group or by place.
#include "uLFRelatoriosApuracao.h"
#include "uLFLinhasApuracao.h"
#include "uLFSecaoApuracao.h"

#include "DataSet.h"
#include "Query.h"
#include "uLFRelatorios64.h"
#include "uLFRelatorios64Resumos.h"
#include "uLFRelatoriosRotinas.h"
#include "uLFRelatoriosTexto.h"
#include "uTextos.h"

#include <array>

namespace ctb::fiscal_assessment {

using namespace fiscal_reports;

namespace {


QString valor(Currency v, int largura) { return TextoValor(v, Formato, largura); }

// ---- the share register

// The four amounts of a CFOP row, their running-total names and widths.
constexpr int Partes = 4;
const char* const CamposPartilha[Partes] = {"VLR_CONTABIL", "fmvaloricmsufdest", "fmvaloricmsufremet", "fmvalorfcpicms"};
const char* const ChavesPartilha[Partes] = {"Valor Contábil", "VALOR ICMS UF DESTINO", "VALOR ICMS UF REMETENTE",
                                            "VALOR ICMS FCP"};
const int LargurasPartilha[Partes] = {21, 25, 32, 21};
const char* const GruposPartilha[] = {"5", "6", "7"};
const char* const LegendasPartilha[] = {"5.000 PARA O ESTADO", "6.000 PARA OUTROS ESTADOS", "7.000 PARA O EXTERIOR"};

using Partilha = std::array<Currency, Partes>;

QString chave(const QString& grupo, int parte) { return ChaveGrupo(grupo, ChavesPartilha[parte]); }

QString valores(const Partilha& v)
{
    QString out;
    for (int i = 0; i < Partes; ++i)
        out += valor(v[i], LargurasPartilha[i]);
    return out;
}

// ---- by state and by municipality

struct Lugar {
    bool municipio;  // the place is MUNICIPIO "/" UF
    void (*totais)(TfmLFRelatorios64&, db::Query&);
};
const Lugar PorEstado{false, Imprimir_Totais_por_UF};
const Lugar PorMunicipio{true, Imprimir_Totais_por_Municipio};

// A section: its title, the header, a line per place and CFOP, the places' totals.
void secao(TfmLFRelatorios64& janela, const Lugar& l, const QString& nome, db::Query& porLugar, db::Query& porCFOP)
{
    // The section's title stays with the list's heading and first row.
    Adicionar(janela, Regua(), Junto::ComSeguinte);
    Adicionar(janela, esquerda(nome, 300), Junto::ComSeguinte);
    MontarListaPorLugar(janela, porCFOP, l.municipio);
    l.totais(janela, porLugar);
}

// Queries 3 and 4 are the entries by place and by place and CFOP, 5 and 6 the
// exits'; the first two belong to the totals printer, which reads none of them.
void MontarPorLugar(TfmLFRelatorios64& janela, const Lugar& l, const ArgumentosLF& a)
{
    secao(janela, l, QStringLiteral("ENTRADAS"), a.consulta(2), a.consulta(3));
    Adicionar(janela, QString(300, u' '));
    secao(janela, l, QStringLiteral("SAÍDAS"), a.consulta(4), a.consulta(5));
}

}  // namespace

void MontarRelApuracaoPartilhaICMS(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    db::Query* cfops = a.consultas.empty() ? nullptr : a.consultas.front();
    if (!cfops)
        return;
    try {
        Titulo(janela, QStringLiteral("SAÍDAS"));
        Adicionar(janela, esquerda(QStringLiteral("CODIFICAÇÃO"), 34) + QString(15, u' ')
                              + esquerda(QStringLiteral("VALORES CONTÁBEIS"), 21)
                              + esquerda(QStringLiteral("VALOR ICMS UF DESTINO"), 30)
                              + esquerda(QStringLiteral("VALOR ICMS UF REMETENTE"), 30)
                              + esquerda(QStringLiteral("VALOR ICMS FCP"), 30),
                  Junto::ComSeguinte);
        Adicionar(janela, Regua(), Junto::ComSeguinte);

        janela.TotalizarRegistros(true, QString(), Currency());
        for (const char* g : GruposPartilha)
            for (int i = 0; i < Partes; ++i)
                janela.CriarTotalRegistro(chave(QString::fromLatin1(g), i));

        cfops->first();
        db::Field& cfop = cfops->fieldByName(QStringLiteral("CFOP"));
        std::array<db::Field*, Partes> campos{};
        for (int i = 0; i < Partes; ++i)
            campos[i] = &cfops->fieldByName(QString::fromLatin1(CamposPartilha[i]));
        for (; !cfops->eof(); cfops->next()) {
            const QString codigo = cfop.asString();
            const QString grupo = GrupoCFOP(codigo);
            Partilha linha;
            for (int i = 0; i < Partes; ++i)
                linha[i] = campos[i]->asCurrency();
            // Any other group is printed and counted nowhere.
            if (grupo == u"5" || grupo == u"6" || grupo == u"7")
                for (int i = 0; i < Partes; ++i)
                    janela.TotalizarRegistros(false, chave(grupo, i), linha[i]);
            Adicionar(janela, QString(15, u' ') + esquerda(codigo, 30) + valores(linha));
        }

        Titulo(janela, QStringLiteral("SUBTOTAIS SAÍDAS"));
        Partilha soma;
        for (size_t g = 0; g < std::size(GruposPartilha); ++g) {
            Partilha grupo;
            for (int i = 0; i < Partes; ++i) {
                grupo[i] = janela.RetornaTotalRegistro(chave(QString::fromLatin1(GruposPartilha[g]), i));
                soma[i] += grupo[i];
            }
            Adicionar(janela, esquerda(QString::fromUtf8(LegendasPartilha[g]), 45) + valores(grupo));
        }
        MontarRelLivroResumoPartilhaUF_CFOP(janela, a);
        Adicionar(janela, Regua(), Junto::ComSeguinte);
        Adicionar(janela, esquerda(QStringLiteral("TOTAIS"), 30) + QString(15, u' ') + valores(soma));
        Adicionar(janela, Regua());
    } catch (const std::exception& e) {
        Falha(e, QStringLiteral("Erro: ao gerar Relatório de Apuração.\r"));
    }
}

void MontarRelApuracaoPorEstado(TfmLFRelatorios64& janela, const ArgumentosLF& a) { MontarPorLugar(janela, PorEstado, a); }

void MontarRelApuracaoPorMunicipio(TfmLFRelatorios64& janela, const ArgumentosLF& a)
{
    MontarPorLugar(janela, PorMunicipio, a);
}

}  // namespace ctb::fiscal_assessment
