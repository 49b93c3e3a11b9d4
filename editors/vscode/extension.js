'use strict';
// Debug sessions of type "vakusu" run the interpreter as a Debug Adapter Protocol
// server: `vakusu --dap`, speaking the protocol on its standard input and output.
// The executable is the setting vakusu.path (user settings only: a workspace cannot
// choose which program runs), "vakusu" from PATH by default.
const vscode = require('vscode');

function adapterCommand() {
  const configured = vscode.workspace.getConfiguration('vakusu').get('path');
  return typeof configured === 'string' && configured.trim() !== '' ? configured.trim() : 'vakusu';
}

class AdapterFactory {
  createDebugAdapterDescriptor(session) {
    const options = {};
    if (session.workspaceFolder) options.cwd = session.workspaceFolder.uri.fsPath;
    return new vscode.DebugAdapterExecutable(adapterCommand(), ['--dap'], options);
  }
}

class ConfigurationProvider {
  // F5 without a launch.json: run the script in the active editor.
  resolveDebugConfiguration(folder, config) {
    if (!config.type && !config.request && !config.name) {
      const editor = vscode.window.activeTextEditor;
      if (editor && editor.document.languageId === 'vakusu') {
        config.type = 'vakusu';
        config.request = 'launch';
        config.name = vscode.l10n.t('Run the current script');
        config.program = '${file}';
      }
    }
    if (!config.program) {
      return vscode.window.showInformationMessage(vscode.l10n.t('Open a Vakusu script (.vks) to run it.')).then(() => undefined);
    }
    return config;
  }
}

function activate(context) {
  context.subscriptions.push(
    vscode.debug.registerDebugAdapterDescriptorFactory('vakusu', new AdapterFactory()),
    vscode.debug.registerDebugConfigurationProvider('vakusu', new ConfigurationProvider())
  );
}

function deactivate() {}

module.exports = { activate, deactivate };
