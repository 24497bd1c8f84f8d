'use strict';

// The menu library: what scripts call on the menu class of the menu module
// (src/api/menu_object.h), built on its native item methods, and the wrapper methods by which
// the native menu asks about its items each time the system shows them (so a change of an item's
// `enabled`, `visible` or `checked` shows the next time the menu opens).
//
//   const menu = Menu.buildFromTemplate([{ label: 'Open', accelerator: 'Ctrl+O', click }]);
//   menu.popup({ window, x, y, callback });
//
// Items: {type: 'normal'|'separator'|'submenu'|'checkbox'|'radio', id, label, sublabel, toolTip,
// role, accelerator, icon, enabled, visible, checked, registerAccelerator,
// acceleratorWorksWhenHidden, submenu (a menu or a template), click(item, window, event)}.
// Consecutive radio items form one group, in which one item is checked. A role gives the item
// its label, accelerator and action unless the item sets them (docs/api/menus.md).
//
// Parameters: Menu (the native class).

const kItemTypes = ['normal', 'separator', 'submenu', 'checkbox', 'radio'];

// Each role's label, accelerator and what its click does (with the window it was chosen for).
const kRoles = {
  undo: { label: 'Undo', accelerator: 'CommandOrControl+Z', contents: 'undo' },
  redo: { label: 'Redo', accelerator: 'Control+Y', contents: 'redo' },
  cut: { label: 'Cut', accelerator: 'CommandOrControl+X', contents: 'cut' },
  copy: { label: 'Copy', accelerator: 'CommandOrControl+C', contents: 'copy' },
  paste: { label: 'Paste', accelerator: 'CommandOrControl+V', contents: 'paste' },
  delete: { label: 'Delete', contents: 'delete' },
  selectAll: { label: 'Select All', accelerator: 'CommandOrControl+A', contents: 'selectAll' },
  minimize: { label: 'Minimize', accelerator: 'CommandOrControl+M', window: (w) => w.minimize() },
  close: { label: 'Close Window', accelerator: 'CommandOrControl+W', window: (w) => w.close() },
  togglefullscreen: {
    label: 'Toggle Full Screen', accelerator: 'F11',
    window: (w) => w.setFullScreen(!w.isFullScreen()),
  },
  quit: { label: 'Quit', accelerator: 'Control+Q', app: (app) => app.quit() },
};

const kUnknownRoleError = 'Unknown menu item role: ';
const kUnknownTypeError = 'Unknown menu item type: ';
const kMenuContainsItselfError = 'A menu cannot be a submenu of itself';
const kTemplateError = 'A menu template must be an array of item objects';
const kPopupWindowError = 'popup() needs a window: give one, or focus one first';

let nextCommandId = 1;

function windowClass() {
  return process._linkedBinding('brindlex_base_window').BaseWindow;
}

function focusedWindow() {
  return windowClass().getAllWindows().find((win) => win.isFocused()) ?? null;
}

class MenuItem {
  constructor(options, menu) {
    if (options === null || typeof options !== 'object')
      throw new TypeError(kTemplateError);
    const role = options.role;
    if (role !== undefined && !Object.hasOwn(kRoles, role))
      throw new TypeError(kUnknownRoleError + String(role));
    let type = options.type;
    if (type === undefined)
      type = options.submenu !== undefined ? 'submenu' : 'normal';
    if (!kItemTypes.includes(type))
      throw new TypeError(kUnknownTypeError + String(type));
    const roleDefaults = role === undefined ? {} : kRoles[role];
    this.menu = menu;
    this.commandId = nextCommandId++;
    this.type = type;
    this.id = options.id;
    this.role = role;
    this.label = String(options.label ?? roleDefaults.label ?? '');
    this.sublabel = String(options.sublabel ?? '');
    this.toolTip = String(options.toolTip ?? '');
    this.accelerator = options.accelerator;
    this.icon = options.icon ?? null;
    this.enabled = options.enabled ?? true;
    this.visible = options.visible ?? true;
    this.checked = options.checked ?? false;
    this.registerAccelerator = options.registerAccelerator ?? true;
    this.acceleratorWorksWhenHidden = options.acceleratorWorksWhenHidden ?? true;
    this.click = typeof options.click === 'function' ? options.click : null;
    this.submenu = null;
    if (type === 'submenu') {
      const submenu = options.submenu;
      this.submenu = submenu instanceof Menu ? submenu : Menu.buildFromTemplate(submenu ?? []);
    }
  }

  // The user chose the item (event: the modifier keys held).
  activate(event, window) {
    if (this.type === 'checkbox')
      this.checked = !this.checked;
    else if (this.type === 'radio')
      this.menu._checkRadio(this);
    const roleDefaults = this.role === undefined ? null : kRoles[this.role];
    if (this.click) {
      this.click(this, window, event);
    } else if (roleDefaults) {
      if (roleDefaults.app)
        roleDefaults.app(process._linkedBinding('brindlex_application').app);
      else if (roleDefaults.window && window)
        roleDefaults.window(window);
      else if (roleDefaults.contents && window && typeof window.webContents?.[roleDefaults.contents] === 'function')
        window.webContents[roleDefaults.contents]();
    }
  }
}

// A submenu may not contain the menu it is put into, however deep.
function contains(menu, candidate) {
  if (menu === candidate)
    return true;
  return menu.items.some((item) => item.submenu && contains(item.submenu, candidate));
}

Object.defineProperties(Menu.prototype, {
  _init: {
    value() {
      this.items = [];
      this.commandsMap = new Map();
      this._popupWindow = null;
    },
  },

  _isItemCheckedForId: {
    value(commandId) { return this.commandsMap.get(commandId)?.checked === true; },
  },
  _isItemEnabledForId: {
    value(commandId) { return this.commandsMap.get(commandId)?.enabled !== false; },
  },
  _isItemVisibleForId: {
    value(commandId) { return this.commandsMap.get(commandId)?.visible !== false; },
  },
  _shouldRegisterTheAcceleratorOfCommand: {
    value(commandId) { return this.commandsMap.get(commandId)?.registerAccelerator !== false; },
  },
  _shouldCommandWorkWhenNotShown: {
    value(commandId) {
      return this.commandsMap.get(commandId)?.acceleratorWorksWhenHidden !== false;
    },
  },
  _getTheAcceleratorOfCommand: {
    value(commandId, useDefault) {
      const item = this.commandsMap.get(commandId);
      if (!item)
        return undefined;
      if (item.accelerator !== undefined)
        return item.accelerator;
      return useDefault && item.role !== undefined ? kRoles[item.role].accelerator : undefined;
    },
  },
  _runCommandById: {
    value(event, commandId) {
      const item = this.commandsMap.get(commandId);
      if (item)
        item.activate(event, this._popupWindow ?? focusedWindow());
    },
  },
  // Every radio group shows one checked item: the first one when none is.
  _willOpenMenu: {
    value() {
      for (const group of this._radioGroups()) {
        if (!group.some((item) => item.checked))
          group[0].checked = true;
      }
    },
  },

  _radioGroups: {
    value() {
      const groups = [];
      let group = null;
      for (const item of this.items) {
        if (item.type !== 'radio') {
          group = null;
          continue;
        }
        if (!group)
          groups.push(group = []);
        group.push(item);
      }
      return groups;
    },
  },
  _checkRadio: {
    value(chosen) {
      for (const group of this._radioGroups()) {
        if (group.includes(chosen)) {
          for (const item of group)
            item.checked = item === chosen;
        }
      }
    },
  },
  // The group id of a radio item at `position`: that of the radio item before it, else a new one.
  _groupIdAt: {
    value(position) {
      const before = this.items[position - 1];
      return before && before.type === 'radio' ? before.groupId : nextCommandId++;
    },
  },

  append: {
    value(item) { this.insert(this.items.length, item); },
  },
  insert: {
    value(position, options) {
      if (!Number.isInteger(position) || position < 0 || position > this.items.length)
        throw new TypeError('Argument 1 is not a position in the menu');
      const item = options instanceof MenuItem ? options : new MenuItem(options, this);
      item.menu = this;
      if (item.submenu && contains(item.submenu, this))
        throw new Error(kMenuContainsItselfError);
      switch (item.type) {
        case 'separator':
          this.insertSeparator(position);
          break;
        case 'checkbox':
          this.insertCheckItem(position, item.commandId, item.label);
          break;
        case 'radio':
          item.groupId = this._groupIdAt(position);
          this.insertRadioItem(position, item.commandId, item.label, item.groupId);
          break;
        case 'submenu':
          this.insertSubMenu(position, item.commandId, item.label, item.submenu);
          break;
        default:
          this.insertItem(position, item.commandId, item.label);
      }
      if (item.sublabel)
        this.setSublabel(position, item.sublabel);
      if (item.toolTip)
        this.setToolTip(position, item.toolTip);
      if (item.role !== undefined)
        this.setRole(position, item.role);
      if (item.icon !== null)
        this.setIcon(position, item.icon);
      this.items.splice(position, 0, item);
      this.commandsMap.set(item.commandId, item);
    },
  },
  getMenuItemById: {
    value(id) {
      for (const item of this.items) {
        if (item.id === id)
          return item;
        const found = item.submenu?.getMenuItemById(id);
        if (found)
          return found;
      }
      return null;
    },
  },
  popup: {
    value(options = {}) {
      if (options === null || typeof options !== 'object')
        throw new TypeError('Argument 1 has the wrong type: expected an options object');
      const window = options.window ?? focusedWindow();
      if (!window)
        throw new TypeError(kPopupWindowError);
      const callback = typeof options.callback === 'function' ? options.callback : () => {};
      this._popupWindow = window;
      this.popupAt(window, options.x ?? -1, options.y ?? -1, options.positioningItem ?? -1,
                   options.sourceType ?? 'mouse', () => {
                     if (this._popupWindow === window)
                       this._popupWindow = null;
                     callback();
                   });
    },
  },
  closePopup: {
    value(window) { this.closePopupAt(window ? window.id : -1); },
  },
});

Object.defineProperties(Menu, {
  buildFromTemplate: {
    value(template) {
      if (!Array.isArray(template))
        throw new TypeError(kTemplateError);
      const menu = new Menu();
      for (const options of template)
        menu.append(options);
      return menu;
    },
  },
});
