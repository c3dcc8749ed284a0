// The extension: starts `quorliand --lsp` for the texts of the quorliand
// language and leaves the rest to the language server.
import * as vscode from "vscode";
import { LanguageClient, LanguageClientOptions, ServerOptions } from "vscode-languageclient/node";

let client: LanguageClient | undefined;

export function activate(context: vscode.ExtensionContext): Promise<void> {
  const command = vscode.workspace.getConfiguration("quorliand").get<string>("path", "quorliand");
  const server: ServerOptions = { command, args: ["--lsp"] };
  const options: LanguageClientOptions = {
    documentSelector: [{ language: "quorliand" }],
    // the length of the theses in inlay hints, at the start and on every change
    initializationOptions: {
      thesisLength: vscode.workspace.getConfiguration("quorliand").get<number>("thesisLength", 60),
    },
    synchronize: { configurationSection: "quorliand" },
  };
  client = new LanguageClient("quorliand", "quorliand", server, options);
  context.subscriptions.push({ dispose: () => client?.stop() });
  return client.start();
}

export function deactivate(): Promise<void> | undefined {
  return client?.stop();
}
