#include "uBotoesRegistro.h"

#include "uControlesJanela.h"
#include "uRegistro.h"

namespace ctb::ledger {

void CriarBotoesRegistro(QWidget* janela, std::function<db::DataSet&()> dados, std::function<QWidget*()> foco,
                         ui::Button*& novo, ui::Button*& salvar, ui::Button*& cancelar, ui::Button*& excluir,
                         ui::Button*& sair)
{
    novo = BotaoComDica(janela, "bbNovo", "&Novo", "Novo");
    salvar = BotaoComDica(janela, "bbSalvar", "&Salvar", "Salvar alterações");
    cancelar = BotaoComDica(janela, "bbCancelar", "&Cancelar", "Cancelar Alterações");
    excluir = BotaoComDica(janela, "bbExcluir", "&Excluir", "Excluir Registro Corrente");
    sair = BotaoComDica(janela, "bbSair", "S&air", "Sair");
    novo->OnClick = [dados, foco] {
        ug::InserirRegistro(dados());
        if (QWidget* w = foco())
            w->setFocus();
    };
    salvar->OnClick = [dados] { ug::SalvarAlteracoes(dados()); };
    cancelar->OnClick = [dados] { ug::CancelarAlteracoes(dados()); };
    excluir->OnClick = [dados] { ug::ExcluirRegistro(dados()); };
    sair->OnClick = [janela] { janela->close(); };
}

bool SalvarEFecharDados(std::initializer_list<db::Query*> dados)
{
    for (db::Query* q : dados)
        if (!ug::SalvarAntesDeFechar(*q))
            return false;
    for (db::Query* q : dados)
        q->close();
    return true;
}

}  // namespace ctb::ledger
